#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velmora {

// Where key passphrases are remembered between runs (the desktop keyring). The account is the
// private key's expanded path. Calls resume on the calling thread.
class PassphraseVault {
public:
    virtual ~PassphraseVault() = default;

    // Absent when nothing is stored or no keyring can be reached.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> findPassphrase(QString privateKeyPath) = 0;

    // Throws an AppError that says in words why the passphrase could not be stored.
    [[nodiscard]] virtual QCoro::Task<void> storePassphrase(QString privateKeyPath, QString passphrase) = 0;
};

} // namespace velmora
