#pragma once

#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>

#include <functional>

namespace velmora {

class AppFormTextField;

// The sheet that gives a passphrase to a private key that has none; sent exactly as typed.
class AddSSHKeyPassphraseView : public AppSheetDialog {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<void>(QString passphrase)>;

    AddSSHKeyPassphraseView(const QString &keyName, OnSave onSave, QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *passphraseField() const { return passphrase_; }
    [[nodiscard]] AppFormTextField *confirmPassphraseField() const { return confirmPassphrase_; }

protected:
    [[nodiscard]] bool canSubmit() const override;
    [[nodiscard]] Operation submitOperation() override;

private:
    [[nodiscard]] bool passphrasesMatch() const;

    OnSave onSave_;
    AppFormTextField *passphrase_;
    AppFormTextField *confirmPassphrase_;
};

} // namespace velmora
