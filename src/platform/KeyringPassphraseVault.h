#pragma once

#include "keys/PassphraseVault.h"

namespace velmora {

// Key passphrases in the desktop keyring (Secret Service or KWallet, through QtKeychain), never
// in a plain file. Main thread: the keyring answers through the event loop.
class KeyringPassphraseVault final : public PassphraseVault {
public:
    explicit KeyringPassphraseVault(QString service = defaultService());

    [[nodiscard]] static QString defaultService() { return QStringLiteral("Velmora SSH key passphrase"); }

    [[nodiscard]] QCoro::Task<std::optional<QString>> findPassphrase(QString privateKeyPath) override;
    [[nodiscard]] QCoro::Task<void> storePassphrase(QString privateKeyPath, QString passphrase) override;

private:
    QString service_;
};

} // namespace velmora
