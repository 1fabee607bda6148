#pragma once

#include "keys/KeyTypes.h"
#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>

#include <functional>

namespace velmora {

class AppFormTextField;

// What the name sheet does with the typed name.
enum class SSHKeyNameEditMode { rename, duplicate };

[[nodiscard]] QString title(SSHKeyNameEditMode mode);
[[nodiscard]] QString systemImage(SSHKeyNameEditMode mode);
[[nodiscard]] QString textFieldPrompt(SSHKeyNameEditMode mode);
[[nodiscard]] QString actionTitle(SSHKeyNameEditMode mode);
[[nodiscard]] QString initialName(SSHKeyNameEditMode mode, const SSHKeyItem &key);
// What happens to the key's files, by the key's kind.
[[nodiscard]] QString description(SSHKeyNameEditMode mode, const SSHKeyItem &key);

// The sheet that renames a key's files or copies them under a new name. The name goes out as
// typed; the key service trims it and deals with a ".pub" ending.
class SSHKeyNameEditorView : public AppSheetDialog {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<void>(QString name)>;

    SSHKeyNameEditorView(SSHKeyNameEditMode mode, SSHKeyItem key, OnSave onSave, QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *nameField() const { return name_; }

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;

private:
    SSHKeyItem key_;
    OnSave onSave_;
    AppFormTextField *name_;
};

} // namespace velmora
