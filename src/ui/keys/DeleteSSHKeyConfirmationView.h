#pragma once

#include "keys/KeyTypes.h"
#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>

namespace velmora {

// The sheet that confirms the deletion of a key's files, naming each file by its full path. Its
// texts come from the key as it was when the sheet opened.
class DeleteSSHKeyConfirmationView : public AppSheetDialog {
    Q_OBJECT

public:
    using OnDelete = std::function<QCoro::Task<void>()>;

    DeleteSSHKeyConfirmationView(SSHKeyItem key, OnDelete onDelete, QWidget *parent = nullptr);

    [[nodiscard]] const SSHKeyItem &key() const { return key_; }
    // The files that go: for a pair the private key, then the public key; else the key's one file.
    [[nodiscard]] static QStringList pathsToDelete(const SSHKeyItem &key);

protected:
    [[nodiscard]] Operation submitOperation() override;

private:
    SSHKeyItem key_;
    OnDelete onDelete_;
};

} // namespace velmora
