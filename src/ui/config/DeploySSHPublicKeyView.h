#pragma once

#include "DeployableSSHPublicKeyOption.h"
#include "config/SSHConfigEntry.h"
#include "kit/sheets/AppSheetDialog.h"
#include "remote/SSHRemoteDestination.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace velmora {

class AppFormMenuPicker;
class AppFormTextField;
class DeploymentCancellation;

// Installs one of the workspace's public keys on a Host block's host with ssh-copy-id: in the
// program, with an optional remote password and a Cancel that stops the run, or in a terminal
// window where the user answers ssh-copy-id. Without any public key it offers only Cancel.
class DeploySSHPublicKeyView : public AppSheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 520;

    using OnDeployInApp = std::function<QCoro::Task<void>(SSHRemoteDestination destination, QString publicKeyPath,
                                                          QString password,
                                                          std::shared_ptr<DeploymentCancellation> cancellation)>;
    using OnRunInTerminal = std::function<QCoro::Task<void>(SSHRemoteDestination destination, QString publicKeyPath)>;

    DeploySSHPublicKeyView(const SSHConfigEntry &entry, QList<DeployableSSHPublicKeyOption> options,
                           const std::optional<QString> &defaultPublicKeyPath, OnDeployInApp onDeployInApp,
                           OnRunInTerminal onRunInTerminal, QWidget *parent = nullptr);

    // The key's name and its type, which tells two keys of one name apart.
    [[nodiscard]] static QString displayTitle(const DeployableSSHPublicKeyOption &option);

    [[nodiscard]] QString selectedPublicKeyPath() const;
    // None when there is no key to offer.
    [[nodiscard]] AppFormMenuPicker *keyPicker() const { return picker_; }
    [[nodiscard]] AppFormTextField *passwordField() const { return password_; }
    [[nodiscard]] AppButton *runInTerminalButton() const { return runInTerminal_; }

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;

private:
    void runInTerminal();

    SSHRemoteDestination destination_;
    OnDeployInApp onDeployInApp_;
    OnRunInTerminal onRunInTerminal_;
    AppFormMenuPicker *picker_ = nullptr;
    AppFormTextField *password_ = nullptr;
    AppButton *runInTerminal_ = nullptr;
    // The running deployment's; a stopped handle stays stopped, so each run has its own.
    std::shared_ptr<DeploymentCancellation> cancellation_;
};

} // namespace velmora
