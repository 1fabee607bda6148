/*
 * Builds the form shared by the connect and deploy sheets and turns its entries into a Target. The
 * constructor creates the target, port, optional password, save-to-config and host-alias rows,
 * prefilled with port 22 and an alias taken from the key's name. Every edit reruns the dialog's
 * refresh so that canSubmit is read again. target() takes the port without a fallback, so it
 * should only be called once canSubmit() holds.
 */
#include "SSHKeyTargetSheet.h"

#include "common/TextRules.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/look/FontRole.h"
#include "kit/forms/LabelledFormField.h"
#include "kit/forms/PortFormField.h"

#include <QCheckBox>

namespace velmora {

SSHKeyTargetSheet::SSHKeyTargetSheet(const Options &options, const SSHKeyItem &key, bool asksForPassword,
                                     const QString &configDisplayPath, QWidget *parent)
    : AppSheetDialog(options, parent)
    , target_(AppFormTextField::named(QStringLiteral("targetField"), QStringLiteral("e.g. root@192.0.2.10")))
    , port_(new PortFormField(QStringLiteral("portField"), QStringLiteral("22")))
    , saveToConfig_(new QCheckBox(QStringLiteral("Also save this server to SSH Config (%1)").arg(configDisplayPath)))
    , hostAlias_(AppFormTextField::named(QStringLiteral("hostAliasField"), QStringLiteral("e.g. ") + key.name))
    , hostAliasRow_(new LabelledFormField(QStringLiteral("SSH Config Host Alias"), hostAlias_))
{
    // The field gets 22 as real text, not just as a placeholder, so a sheet submitted untouched
    // uses port 22.
    port_->setText(QStringLiteral("22"));
    hostAlias_->setText(initialHostAlias(key.name));
    saveToConfig_->setObjectName(QStringLiteral("saveToConfigBox"));
    saveToConfig_->setFont(systemFont(13));
    // Checked from the start, so the alias row begins visible and the alias begins required.
    saveToConfig_->setChecked(true);

    addField(new LabelledFormField(QStringLiteral("Target Server (user@hostname or IP)"), target_));
    addField(new LabelledFormField(QStringLiteral("SSH Port"), port_));
    // password_ is created only when asked for; otherwise it stays null and target() sends an
    // empty password.
    if (asksForPassword) {
        password_ = AppFormTextField::named(QStringLiteral("passwordField"),
                                            QStringLiteral("Leave blank if key auth works or use 'Run in Terminal'"),
                                            AppFormTextField::InputMode::secure);
        addField(new LabelledFormField(QStringLiteral("Remote Password (optional)"), password_));
    }
    addField(saveToConfig_);
    addField(hostAliasRow_);

    for (AppFormTextField *field : { target_, hostAlias_ })
        connect(field, &AppFormTextField::textEdited, this, &AppSheetDialog::refresh);
    connect(port_, &PortFormField::textEdited, this, &AppSheetDialog::refresh);
    // Unchecking hides the alias row and refreshes, which also drops the alias requirement in
    // canSubmit.
    connect(saveToConfig_, &QCheckBox::toggled, this, [this](bool on) {
        hostAliasRow_->setVisible(on);
        refresh();
    });
}

AppFormTextField *SSHKeyTargetSheet::portField() const { return port_->textField(); }

QString SSHKeyTargetSheet::initialHostAlias(const QString &keyName)
{
    // Every occurrence is removed, not just a trailing one: "id_ed25519.pub" gives "id_ed25519".
    return QString(keyName).remove(QStringLiteral(".pub"));
}

bool SSHKeyTargetSheet::canSubmit() const
{
    // Requires a non-blank target, a port the field accepts, and a non-blank alias only while
    // saving to config is checked.
    return !text::trimmedWhitespaceAndNewlines(target_->text()).isEmpty() && port_->port()
        && (!saveToConfig_->isChecked() || !text::trimmedWhitespaceAndNewlines(hostAlias_->text()).isEmpty());
}

SSHKeyTargetSheet::Target SSHKeyTargetSheet::target() const
{
    // The alias is trimmed and sent even when saving is off; Target::destination drops it in that
    // case.
    return Target {
        .host = text::trimmedWhitespaceAndNewlines(target_->text()),
        .port = port_->port().value(),
        .password = password_ ? password_->text() : QString(),
        .saveToConfig = saveToConfig_->isChecked(),
        .hostAlias = text::trimmedWhitespaceAndNewlines(hostAlias_->text()),
    };
}

} // namespace velmora
