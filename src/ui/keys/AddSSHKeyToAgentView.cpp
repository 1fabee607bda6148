/*
 * Asks for the passphrase with which a key is loaded into ssh-agent, plus a keyring checkbox that
 * starts ticked. submitOperation reads both at the press and passes them to onAdd. A non-empty
 * passphrase is the only submit rule this file adds.
 */
#include "AddSSHKeyToAgentView.h"

#include "kit/forms/AppFormTextField.h"
#include "kit/look/FontRole.h"

#include <QCheckBox>

namespace velmora {

AddSSHKeyToAgentView::AddSSHKeyToAgentView(const QString &keyName, OnAdd onAdd, QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Add Key to ssh-agent"),
                       .subtitle = keyName,
                       .systemImage = QStringLiteral("key.radiowaves.forward"),
                       .width = 460,
                       .actionTitle = QStringLiteral("Add to Agent"),
                       .actionSymbol = QStringLiteral("plus.circle.fill"),
                       .showsBusyIndicator = true },
                     parent)
    , onAdd_(std::move(onAdd))
    , passphrase_(addField(new AppFormTextField(QStringLiteral("Key passphrase"), AppFormTextField::InputMode::secure)))
    , storeInKeychain_(addField(new QCheckBox(QStringLiteral("Store passphrase in the keyring"))))
{
    setObjectName(QStringLiteral("addToAgentSheet"));
    passphrase_->setObjectName(QStringLiteral("passphraseField"));
    storeInKeychain_->setObjectName(QStringLiteral("storeInKeychainBox"));
    storeInKeychain_->setFont(systemFont(13));
    // Ticked by default, so the keyring keeps the passphrase unless the user clears the box.
    storeInKeychain_->setChecked(true);
    addSupportingText(
        QStringLiteral("Loads the private key into ssh-agent so SSH connections can authenticate without prompting."));
}

// Only emptiness is checked. The text is not trimmed, so a passphrase made only of spaces counts
// as filled.
bool AddSSHKeyToAgentView::canSubmit() const { return !passphrase_->text().isEmpty(); }

AppSheetDialog::Operation AddSSHKeyToAgentView::submitOperation()
{
    // Both values are copied into the lambda when the button is pressed, and the lambda holds no
    // pointer to the sheet.
    return [onAdd = onAdd_, passphrase = passphrase_->text(), store = storeInKeychain_->isChecked()] {
        return onAdd(passphrase, store);
    };
}

} // namespace velmora
