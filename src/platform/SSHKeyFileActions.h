#pragma once

#include "CallScheduler.h"
#include "Clipboard.h"
#include "DesktopFileManager.h"
#include "common/Sha256.h"
#include "keys/SSHKeyActionHandling.h"

#include <QMimeData>
#include <QPointer>

#include <memory>

namespace velmora {

// The clipboard and the file manager for keys. Main thread.
class SSHKeyFileActions final : public SSHKeyActionHandling {
public:
    SSHKeyFileActions(std::shared_ptr<Clipboard> clipboard, std::shared_ptr<DesktopFileManager> fileManager,
                      std::shared_ptr<const CallScheduler> scheduler = std::make_shared<CallScheduler>());
    ~SSHKeyFileActions() override;

    void setFailureReporter(FailureReporter reporter) override;

    void reveal(const SSHKeyItem &key) override;
    void revealFile(const QString &path) override;
    void openDirectory(const QString &path) override;

    void copyFingerprint(const SSHKeyItem &key) override;
    void copyToPasteboard(const QString &text) override;
    void copySensitiveToPasteboard(const QString &text, double clearAfterSeconds) override;

private:
    void showInFileManager(const QList<QUrl> &files, const QString &name);
    void clearSecretIfStillOurs();
    [[nodiscard]] bool holdsSecret(const QMimeData *data) const;
    void report(const QString &message) const;

    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<DesktopFileManager> fileManager_;
    std::shared_ptr<const CallScheduler> scheduler_;
    FailureReporter reporter_;
    // The secret waiting for its clear: the data handed to the clipboard (which owns and deletes
    // it) and a digest of its text, so that no second copy of the secret stays here.
    QPointer<const QMimeData> secretData_;
    Sha256Digest secretDigest_ {};
    std::unique_ptr<CallScheduler::ScheduledCall> pendingClear_;
};

} // namespace velmora
