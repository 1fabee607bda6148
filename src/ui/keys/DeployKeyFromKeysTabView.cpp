/*
 * Installs a key's public key on a target in one of two ways. The main action runs onDeployInApp
 * with the destination, the public key path, the target's password and a cancellation handle. A
 * second button runs onRunInTerminal with only the destination and path. Both read the target at
 * the press. Only the in-app run sets a stop action; the terminal run clears it.
 */
#include "DeployKeyFromKeysTabView.h"

#include "kit/controls/AppButton.h"
#include "remote/DeploymentCancellation.h"

namespace velmora {

DeployKeyFromKeysTabView::DeployKeyFromKeysTabView(const SSHKeyItem &key, const QString &configDisplayPath,
                                                   OnDeployInApp onDeployInApp, OnRunInTerminal onRunInTerminal,
                                                   QWidget *parent)
    : SSHKeyTargetSheet({ .title = QStringLiteral("Deploy Public Key (ssh-copy-id)"),
                          .subtitle = QStringLiteral("Key: ") + key.name,
                          .systemImage = QStringLiteral("paperplane"),
                          .width = 500,
                          .actionTitle = QStringLiteral("Deploy Key"),
                          .actionSymbol = QStringLiteral("paperplane.fill"),
                          .showsBusyIndicator = true },
                        key, true, configDisplayPath, parent)
    , publicKeyPath_(key.publicKeyPath.value_or(QString()))
    , onDeployInApp_(std::move(onDeployInApp))
    , onRunInTerminal_(std::move(onRunInTerminal))
    , runInTerminal_(addButton(new AppButton(QStringLiteral("Run in Terminal"), QStringLiteral("terminal"))))
{
    setObjectName(QStringLiteral("deployKeySheet"));
    runInTerminal_->setObjectName(QStringLiteral("runInTerminalButton"));
    runInTerminal_->setToolTip(QStringLiteral("Open an interactive terminal window to complete ssh-copy-id"));
    connect(runInTerminal_, &AppButton::clicked, this, &DeployKeyFromKeysTabView::runInTerminal);
}

AppSheetDialog::Operation DeployKeyFromKeysTabView::submitOperation()
{
    // A server that takes the connection and never answers would hold the sheet: Cancel stops
    // the deployment. Each run has its own handle, since a cancel is final.
    const auto cancellation = std::make_shared<DeploymentCancellation>();
    setStopAction([cancellation] { cancellation->cancel(); });
    // The stop action and this lambda share one handle, so Cancel reaches exactly the run this
    // lambda starts.
    return [onDeploy = onDeployInApp_, to = target(), path = publicKeyPath_, cancellation] {
        return onDeploy(to.destination(), path, to.password, cancellation);
    };
}

void DeployKeyFromKeysTabView::runInTerminal()
{
    // Uses the same gate as the main action: nothing happens while a run is in progress or while
    // canSubmit refuses.
    if (isPerforming() || !canSubmit())
        return;
    // Drops the stop action an earlier in-app run set, because that run's handle has nothing to do
    // with this one.
    setStopAction({});
    run([onRun = onRunInTerminal_, to = target(), path = publicKeyPath_] { return onRun(to.destination(), path); });
}

} // namespace velmora
