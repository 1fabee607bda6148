#pragma once

#include "kit/AppSheetDialog.h"

#include <functional>

namespace velmora {

class AppFormTextField;

// Asks for a host and a port and has the tab's action fetch that server's host keys with
// ssh-keyscan and append the new ones. The host is passed on as typed; the port follows the
// sheets' port rule, and without a valid port and a host nothing can be scanned.
class ScanSSHKnownHostView : public AppSheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 460;

    using ScanAction = std::function<QCoro::Task<void>(QString host, int port)>;

    ScanSSHKnownHostView(const QString &knownHostsPath, ScanAction onScan, QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *hostField() const { return host_; }
    [[nodiscard]] AppFormTextField *portField() const { return port_; }

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;

private:
    ScanAction onScan_;
    AppFormTextField *host_;
    AppFormTextField *port_;
};

} // namespace velmora
