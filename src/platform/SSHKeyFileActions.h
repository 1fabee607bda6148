#pragma once

#include "CallScheduler.h"
#include "DesktopFileManager.h"
#include "keys/SSHKeyActionHandling.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QClipboard;

namespace velmora {

// The clipboard and the file manager for keys. Main thread.
class SSHKeyFileActions final : public SSHKeyActionHandling {
public:
    SSHKeyFileActions(QClipboard *clipboard, std::shared_ptr<DesktopFileManager> fileManager,
                      std::shared_ptr<const CallScheduler> scheduler = std::make_shared<CallScheduler>());
    ~SSHKeyFileActions() override;

    void reveal(const SSHKeyItem &key) override;
    void revealFile(const QString &path) override;
    void openDirectory(const QString &path) override;

    void copyFingerprint(const SSHKeyItem &key) override;
    void copyToPasteboard(const QString &text) override;
    void copySensitiveToPasteboard(const QString &text, double clearAfterSeconds) override;

private:
    QPointer<QClipboard> clipboard_;
    std::shared_ptr<DesktopFileManager> fileManager_;
    std::shared_ptr<const CallScheduler> scheduler_;
    // Counts every change of the clipboard, ours and other programs', so that a delayed clear can
    // tell whether the clipboard still holds what we put there.
    quint64 clipboardChanges_ = 0;
    QObject clipboardWatch_;
    std::unique_ptr<CallScheduler::ScheduledCall> pendingClear_;
};

} // namespace velmora
