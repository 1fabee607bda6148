/*
 * Builds the sheet that installs a public key on a Host block's host. Each offered key becomes a
 * picker item, and a password field and a Run in Terminal button are added. The main action
 * creates a fresh cancellation handle and returns a task holding the destination, the chosen path,
 * the password and that handle; the stop action cancels that same handle. Run in Terminal passes
 * only the destination and path to its own callback.
 */
#include "DeploySSHPublicKeyView.h"

#include "kit/forms/AppFormMenuPicker.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"
#include "remote/DeploymentCancellation.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int labelSpacing = 6;

// A form control under its label; the focus goes to the control.
QWidget *labelled(const QString &title, QWidget *control)
{
    auto *group = new QWidget;
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(labelSpacing);
    column->addWidget(plainTextLabel(title, systemFont(fontFor(FontRole::subheadline).pixelSize(), QFont::Medium)));
    column->addWidget(control);
    // A focus request on the group, such as moving to it with Tab, lands in the control.
    group->setFocusProxy(control);
    return group;
}

} // namespace

DeploySSHPublicKeyView::DeploySSHPublicKeyView(const SSHConfigEntry &entry, QList<DeployableSSHPublicKeyOption> options,
                                               const std::optional<QString> &defaultPublicKeyPath,
                                               OnDeployInApp onDeployInApp, OnRunInTerminal onRunInTerminal,
                                               QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Deploy Public Key (ssh-copy-id)"),
                       .subtitle = QStringLiteral("Host: ") + entry.effectiveHost() + QStringLiteral(" (") + entry.hostName()
                           + QLatin1Char(')'),
                       .systemImage = QStringLiteral("paperplane"),
                       .width = sheetWidth,
                       .actionTitle = QStringLiteral("Deploy Key"),
                       .actionSymbol = QStringLiteral("paperplane.fill"),
                       .showsBusyIndicator = true },
                     parent)
    , destination_(SSHRemoteDestination::hostBlock(entry))
    , onDeployInApp_(std::move(onDeployInApp))
    , onRunInTerminal_(std::move(onRunInTerminal))
{
    setObjectName(QStringLiteral("deployPublicKeySheet"));
    // In this case the picker, the password field and the terminal button stay null.
    // selectedPublicKeyPath is then empty and canSubmit is false, and only Cancel is shown.
    if (options.isEmpty()) {
        addSupportingText(QStringLiteral("No public keys (.pub) were found in the current SSH workspace. Generate a key "
                                         "pair first."));
        defaultButton()->hide();
        refresh();
        return;
    }

    QList<AppFormMenuItem> items;
    for (const DeployableSSHPublicKeyOption &option : options)
        items.append({ displayTitle(option), option.publicKeyPath });
    picker_ = new AppFormMenuPicker(
        items, QStringLiteral("Choose public key to install in ~/.ssh/authorized_keys on ") + entry.effectiveHost());
    picker_->setObjectName(QStringLiteral("deployKeyPicker"));
    // The default path is used when given, otherwise the first option's path. Reading
    // options.first() is fine here because the empty case returned above.
    picker_->setSelection(defaultPublicKeyPath.value_or(options.first().publicKeyPath));
    password_ = new AppFormTextField(QStringLiteral("Leave blank if key auth works or use 'Run in Terminal'"),
                                     AppFormTextField::InputMode::secure);
    password_->setObjectName(QStringLiteral("deployPasswordField"));
    addField(labelled(QStringLiteral("Public Key to Authorize"), picker_));
    addField(labelled(QStringLiteral("Remote Password (optional)"), password_));
    addSupportingText(QStringLiteral("Installs the selected .pub key into ~/.ssh/authorized_keys on ") + entry.effectiveHost()
                      + QStringLiteral(" using ssh-copy-id."));

    runInTerminal_ = addButton(new AppButton(QStringLiteral("Run in Terminal"), QStringLiteral("terminal")));
    runInTerminal_->setObjectName(QStringLiteral("runInTerminalButton"));
    runInTerminal_->setToolTip(QStringLiteral("Open an interactive terminal window to complete ssh-copy-id"));
    connect(runInTerminal_, &QAbstractButton::clicked, this, &DeploySSHPublicKeyView::runInTerminal);
    // canSubmit depends on the chosen path, so the action's enabled state is recomputed on each
    // choice.
    connect(picker_, &AppFormMenuPicker::chosen, this, &AppSheetDialog::refresh);
    // Before any submit the handle is null and stopping does nothing. Afterwards, only the most
    // recent run's handle is cancelled.
    setStopAction([this] {
        if (cancellation_)
            cancellation_->cancel();
    });
    refresh();
}

QString DeploySSHPublicKeyView::displayTitle(const DeployableSSHPublicKeyOption &option)
{
    // Example: key name "id_ed25519" with type "ed25519" gives "id_ed25519 (ed25519)".
    return option.keyName + QStringLiteral(" (") + option.type + QLatin1Char(')');
}

QString DeploySSHPublicKeyView::selectedPublicKeyPath() const
{
    // The null check covers the sheet built with no keys.
    return picker_ ? picker_->selection().toString() : QString();
}

bool DeploySSHPublicKeyView::canSubmit() const { return !selectedPublicKeyPath().isEmpty(); }

AppSheetDialog::Operation DeploySSHPublicKeyView::submitOperation()
{
    // A new handle is made on every submit, so a Cancel from an earlier run cannot stop this one.
    // The path and password are read now, so edits made while the task runs do not reach it.
    cancellation_ = std::make_shared<DeploymentCancellation>();
    // The password as typed, spaces and all, and empty when left blank.
    return [onDeploy = onDeployInApp_, to = destination_, path = selectedPublicKeyPath(), password = password_->text(),
            cancellation = cancellation_] { return onDeploy(to, path, password, cancellation); };
}

void DeploySSHPublicKeyView::runInTerminal()
{
    // The button stays clickable, so this guard keeps a terminal run from starting while another
    // operation runs or when no key is chosen.
    if (isPerforming() || selectedPublicKeyPath().isEmpty())
        return;
    run([onRun = onRunInTerminal_, to = destination_, path = selectedPublicKeyPath()] { return onRun(to, path); });
}

} // namespace velmora
