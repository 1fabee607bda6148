#pragma once

#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>

#include <functional>

namespace velmora {

class AppFormTextField;

// The sheet that changes the passphrase of a protected private key. Passphrases go out exactly
// as typed: nothing is trimmed and no length is imposed.
class ChangeSSHKeyPassphraseView : public AppSheetDialog {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<void>(QString oldPassphrase, QString newPassphrase)>;

    ChangeSSHKeyPassphraseView(const QString &keyName, OnSave onSave, QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *oldPassphraseField() const { return oldPassphrase_; }
    [[nodiscard]] AppFormTextField *newPassphraseField() const { return newPassphrase_; }
    [[nodiscard]] AppFormTextField *confirmPassphraseField() const { return confirmPassphrase_; }

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;

private:
    [[nodiscard]] bool newPassphrasesMatch() const;

    OnSave onSave_;
    AppFormTextField *oldPassphrase_;
    AppFormTextField *newPassphrase_;
    AppFormTextField *confirmPassphrase_;
};

} // namespace velmora
