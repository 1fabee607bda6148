/*
 * Builds the sheet that renames or duplicates a key file, with every visible string chosen by the
 * edit mode. Free helper functions map the mode, and for some the key, to the title, icon, prompt,
 * button label, starting name and explanatory text. The constructor feeds these to AppSheetDialog
 * and a single name field. canSubmit lets the key judge the typed name, and submitOperation hands
 * that name to the caller's save coroutine.
 */
#include "SSHKeyNameEditorView.h"

#include "kit/forms/AppFormTextField.h"

namespace velmora {

QString title(SSHKeyNameEditMode mode)
{
    return mode == SSHKeyNameEditMode::rename ? QStringLiteral("Rename Key") : QStringLiteral("Duplicate Key");
}

QString systemImage(SSHKeyNameEditMode mode)
{
    return mode == SSHKeyNameEditMode::rename ? QStringLiteral("pencil") : QStringLiteral("plus.square.on.square");
}

QString textFieldPrompt(SSHKeyNameEditMode mode)
{
    return mode == SSHKeyNameEditMode::rename ? QStringLiteral("Key file name")
                                              : QStringLiteral("Duplicate key file name");
}

QString actionTitle(SSHKeyNameEditMode mode)
{
    return mode == SSHKeyNameEditMode::rename ? QStringLiteral("Rename") : QStringLiteral("Duplicate");
}

QString initialName(SSHKeyNameEditMode mode, const SSHKeyItem &key)
{
    // The starting text comes from the key itself, so rename and duplicate can suggest different
    // names.
    return mode == SSHKeyNameEditMode::rename ? key.defaultRenameName() : key.defaultDuplicateName();
}

QString description(SSHKeyNameEditMode mode, const SSHKeyItem &key)
{
    const bool rename = mode == SSHKeyNameEditMode::rename;
    switch (key.kind) {
    case SSHKeyKind::completePair:
        return rename ? QStringLiteral("The private key will use this name. The public key will be renamed to the "
                                       "same name with .pub.")
                      : QStringLiteral("The private and public key files will be copied. The public copy will use "
                                       "the same name with .pub.");
    case SSHKeyKind::privateKey:
        return rename ? QStringLiteral("The private key file will be renamed.")
                      : QStringLiteral("The private key file will be copied with the new name.");
    case SSHKeyKind::publicKey:
        return rename ? QStringLiteral("The public key file will be renamed. If .pub is omitted, it will be added.")
                      : QStringLiteral("The public key file will be copied. If .pub is omitted, it will be added.");
    }
    // Every SSHKeyKind value listed returns inside the switch, so control only gets here for a
    // value outside those cases.
    Q_UNREACHABLE();
}

// The base is built first, so key.name is read before key is moved into key_. Later steps read
// key_, not the moved-from parameter.
SSHKeyNameEditorView::SSHKeyNameEditorView(SSHKeyNameEditMode mode, SSHKeyItem key, OnSave onSave, QWidget *parent)
    : AppSheetDialog({ .title = title(mode),
                       .subtitle = key.name,
                       .systemImage = systemImage(mode),
                       .width = 420,
                       .actionTitle = actionTitle(mode) },
                     parent)
    , key_(std::move(key))
    , onSave_(std::move(onSave))
    , name_(addField(new AppFormTextField(textFieldPrompt(mode))))
{
    // The object name differs by mode, so each sheet can be found by its own name.
    setObjectName(mode == SSHKeyNameEditMode::rename ? QStringLiteral("renameKeySheet")
                                                     : QStringLiteral("duplicateKeySheet"));
    name_->setObjectName(QStringLiteral("nameField"));
    name_->setText(initialName(mode, key_));
    addSupportingText(description(mode, key_));
}

// Submission stays disabled until the key accepts the typed text as a replacement name.
bool SSHKeyNameEditorView::canSubmit() const { return key_.canUseReplacementName(name_->text()); }

AppSheetDialog::Operation SSHKeyNameEditorView::submitOperation()
{
    // The text is captured when the operation is built, so later edits to the field do not change
    // the saved name. onSave is captured by copy, so the operation does not reach back into this
    // dialog's members.
    return [onSave = onSave_, name = name_->text()] { return onSave(name); };
}

} // namespace velmora
