#pragma once

#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>

#include <functional>

class QCheckBox;

namespace velmora {

class AppFormTextField;

// The sheet that asks for the passphrase with which a key is loaded into ssh-agent, and whether
// the keyring keeps it.
class AddSSHKeyToAgentView : public AppSheetDialog {
    Q_OBJECT

public:
    using OnAdd = std::function<QCoro::Task<void>(QString passphrase, bool storeInKeychain)>;

    AddSSHKeyToAgentView(const QString &keyName, OnAdd onAdd, QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *passphraseField() const { return passphrase_; }
    [[nodiscard]] QCheckBox *storeInKeychainBox() const { return storeInKeychain_; }

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;

private:
    OnAdd onAdd_;
    AppFormTextField *passphrase_;
    QCheckBox *storeInKeychain_;
};

} // namespace velmora
