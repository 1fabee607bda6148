/*
 * Changes a key's passphrase through three secure fields: the current one, the new one and a
 * confirmation of the new one. canSubmit needs the current and new fields filled and the new one
 * equal to its confirmation. submitOperation passes the current and new texts, copied at the
 * press, to onSave. The confirmation text itself is never sent.
 */
#include "ChangeSSHKeyPassphraseView.h"

#include "kit/forms/AppFormTextField.h"

namespace velmora {

namespace {

// Builds a secure field with its placeholder and object name, so each member initializer sets up a
// whole field in one expression.
AppFormTextField *secureField(const QString &placeholder, const QString &objectName)
{
    auto *field = new AppFormTextField(placeholder, AppFormTextField::InputMode::secure);
    field->setObjectName(objectName);
    return field;
}

} // namespace

ChangeSSHKeyPassphraseView::ChangeSSHKeyPassphraseView(const QString &keyName, OnSave onSave, QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Change Passphrase"),
                       .subtitle = keyName,
                       .systemImage = QStringLiteral("key.horizontal"),
                       .width = 460,
                       .actionTitle = QStringLiteral("Change"),
                       .showsBusyIndicator = true },
                     parent)
    , onSave_(std::move(onSave))
    , oldPassphrase_(addField(secureField(QStringLiteral("Current passphrase"), QStringLiteral("oldPassphraseField"))))
    , newPassphrase_(addField(secureField(QStringLiteral("New passphrase"), QStringLiteral("newPassphraseField"))))
    , confirmPassphrase_(
          addField(secureField(QStringLiteral("Confirm new passphrase"), QStringLiteral("confirmPassphraseField"))))
{
    setObjectName(QStringLiteral("changePassphraseSheet"));
    // True while the new passphrase and its confirmation differ. The current passphrase plays no
    // part in this check.
    addValidationMessage(QStringLiteral("Passphrases do not match."), [this] { return !newPassphrasesMatch(); });
}

bool ChangeSSHKeyPassphraseView::newPassphrasesMatch() const
{
    return newPassphrase_->text() == confirmPassphrase_->text();
}

bool ChangeSSHKeyPassphraseView::canSubmit() const
{
    // An empty new passphrase is refused here, so onSave is never called with one.
    return !oldPassphrase_->text().isEmpty() && !newPassphrase_->text().isEmpty() && newPassphrasesMatch();
}

AppSheetDialog::Operation ChangeSSHKeyPassphraseView::submitOperation()
{
    // confirmPassphrase_ is not captured: canSubmit already required it to equal newPassphrase_.
    return [onSave = onSave_, oldPassphrase = oldPassphrase_->text(), newPassphrase = newPassphrase_->text()] {
        return onSave(oldPassphrase, newPassphrase);
    };
}

} // namespace velmora
