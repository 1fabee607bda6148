#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// How a key that was loaded into the agent fared with the keyring.
struct SSHAgentAddResult {
    // The passphrase that loaded the key was stored in the keyring now.
    bool passphraseStored = false;
    // Why the passphrase that was to be stored was not, in words; the key is loaded all the same.
    std::optional<QString> keyringFailure;

    friend bool operator==(const SSHAgentAddResult &, const SSHAgentAddResult &) = default;
};

// What the application model asks of ssh-agent. The work runs off the calling thread; the
// caller resumes on its own thread.
class SSHAgentManaging {
public:
    virtual ~SSHAgentManaging() = default;

    // "SHA256:…" fingerprints of the keys the agent holds; empty on any failure.
    [[nodiscard]] virtual QCoro::Task<QSet<QString>> loadedFingerprints() = 0;

    // Throws SSHAgentError, or a system error when ssh-add cannot be set up or started. Once the
    // key is loaded the call succeeds: a passphrase the keyring refused is told in the result.
    [[nodiscard]] virtual QCoro::Task<SSHAgentAddResult> addKey(QString privateKeyPath, std::optional<QString> passphrase,
                                                   bool storeInKeychain) = 0;

    // Uses the private key's path when present (even empty), else the public key's.
    [[nodiscard]] virtual QCoro::Task<void> removeKey(std::optional<QString> privateKeyPath,
                                                      std::optional<QString> publicKeyPath) = 0;
};

} // namespace velmora
