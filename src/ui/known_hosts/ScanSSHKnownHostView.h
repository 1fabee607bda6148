#pragma once

#include "known_hosts/SSHScannedHostKey.h"
#include "kit/sheets/AppSheetDialog.h"
#include "kit/forms/PortFormField.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AppFormTextField;
class SelectableTextBlock;

// Asks for a host and a port, has the tab's scan action fetch that server's host keys with
// ssh-keyscan and shows each key found by type and fingerprint; only "Add" then has them
// appended. The host is passed on as typed; the port follows the sheets' port rule, and without
// a valid port and a host nothing can be scanned. Editing the host or the port drops the keys
// found, so what is added is always what was shown for what the fields say.
class ScanSSHKnownHostView : public AppSheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 460;

    using ScanAction = std::function<QCoro::Task<QList<SSHScannedHostKey>>(QString host, int port)>;
    using AddAction = std::function<QCoro::Task<void>(QString host, QList<SSHScannedHostKey> keys)>;

    ScanSSHKnownHostView(const QString &knownHostsPath, ScanAction onScan, AddAction onAdd, QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *hostField() const { return host_; }
    [[nodiscard]] AppFormTextField *portField() const { return port_->textField(); }
    // The keys shown for confirmation; empty before a scan and after an edit.
    [[nodiscard]] QList<SSHScannedHostKey> foundKeys() const
    {
        return found_ ? found_->keys : QList<SSHScannedHostKey> {};
    }
    [[nodiscard]] SelectableTextBlock *foundKeysBlock() const { return foundKeysBlock_; }

    // One line per key: its type, then its fingerprint.
    [[nodiscard]] static QString foundKeysText(const QList<SSHScannedHostKey> &keys);

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;
    void submitSucceeded() override;

private:
    struct Found {
        QString host;
        QList<SSHScannedHostKey> keys;
    };

    void showFound(std::optional<Found> found);

    ScanAction onScan_;
    AddAction onAdd_;
    AppFormTextField *host_;
    PortFormField *port_;
    QLabel *foundKeysHeading_;
    SelectableTextBlock *foundKeysBlock_;
    std::optional<Found> found_;
    // What the running scan finds, with the host it was asked for.
    std::shared_ptr<Found> scanning_;
};

} // namespace velmora
