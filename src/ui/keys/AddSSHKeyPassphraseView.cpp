/*
 * Takes a new passphrase for a key, typed twice in secure fields, and hands the first field's text
 * to the caller's onSave. canSubmit needs a non-empty passphrase equal to its confirmation. The
 * mismatch message uses the same comparison as canSubmit, so the message and the submit rule
 * always agree.
 */
#include "AddSSHKeyPassphraseView.h"

#include "kit/forms/AppFormTextField.h"

namespace velmora {

AddSSHKeyPassphraseView::AddSSHKeyPassphraseView(const QString &keyName, OnSave onSave, QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Add Passphrase"),
                       .subtitle = keyName,
                       .systemImage = QStringLiteral("lock"),
                       .width = 460,
                       .actionTitle = QStringLiteral("Add"),
                       .showsBusyIndicator = true },
                     parent)
    , onSave_(std::move(onSave))
    , passphrase_(addField(new AppFormTextField(QStringLiteral("Passphrase"), AppFormTextField::InputMode::secure)))
    , confirmPassphrase_(
          addField(new AppFormTextField(QStringLiteral("Confirm passphrase"), AppFormTextField::InputMode::secure)))
{
    setObjectName(QStringLiteral("addPassphraseSheet"));
    passphrase_->setObjectName(QStringLiteral("passphraseField"));
    confirmPassphrase_->setObjectName(QStringLiteral("confirmPassphraseField"));
    // The predicate is true while the two fields differ. Two empty fields match, so then only the
    // emptiness test in canSubmit holds the sheet back.
    addValidationMessage(QStringLiteral("Passphrases do not match."), [this] { return !passphrasesMatch(); });
}

bool AddSSHKeyPassphraseView::passphrasesMatch() const { return passphrase_->text() == confirmPassphrase_->text(); }

bool AddSSHKeyPassphraseView::canSubmit() const { return !passphrase_->text().isEmpty() && passphrasesMatch(); }

AppSheetDialog::Operation AddSSHKeyPassphraseView::submitOperation()
{
    // The lambda captures copies of onSave and of the passphrase as it is at the press. It holds
    // no pointer to the sheet, so later edits change nothing.
    return [onSave = onSave_, passphrase = passphrase_->text()] { return onSave(passphrase); };
}

} // namespace velmora
