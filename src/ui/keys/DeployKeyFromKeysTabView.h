#pragma once

#include "SSHKeyTargetSheet.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace velmora {

class AppButton;
class DeploymentCancellation;

// The sheet that installs a key's public key on a server, inside the program (with an optional
// password; Cancel stops it) or in an interactive terminal.
class DeployKeyFromKeysTabView : public SSHKeyTargetSheet {
    Q_OBJECT

public:
    using OnDeployInApp = std::function<QCoro::Task<void>(SSHRemoteDestination destination, QString publicKeyPath,
                                                          QString password,
                                                          std::shared_ptr<DeploymentCancellation> cancellation)>;
    using OnRunInTerminal = std::function<QCoro::Task<void>(SSHRemoteDestination destination, QString publicKeyPath)>;

    DeployKeyFromKeysTabView(const SSHKeyItem &key, const QString &configDisplayPath, OnDeployInApp onDeployInApp,
                             OnRunInTerminal onRunInTerminal, QWidget *parent = nullptr);

    [[nodiscard]] AppButton *runInTerminalButton() const { return runInTerminal_; }

protected:
    [[nodiscard]] Operation submitOperation() override;

private:
    void runInTerminal();

    QString publicKeyPath_; // empty when the key has none
    OnDeployInApp onDeployInApp_;
    OnRunInTerminal onRunInTerminal_;
    AppButton *runInTerminal_;
};

} // namespace velmora
