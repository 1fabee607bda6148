#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// What the application model asks of ssh-agent. The work runs off the calling thread; the
// caller resumes on its own thread.
class SSHAgentManaging {
public:
    virtual ~SSHAgentManaging() = default;

    // "SHA256:…" fingerprints of the keys the agent holds; empty on any failure.
    [[nodiscard]] virtual QCoro::Task<QSet<QString>> loadedFingerprints() = 0;

    // Throws SSHAgentError, or a system error when ssh-add cannot be set up or started.
    [[nodiscard]] virtual QCoro::Task<void> addKey(QString privateKeyPath, std::optional<QString> passphrase,
                                                   bool storeInKeychain) = 0;

    // Uses the private key's path when present (even empty), else the public key's.
    [[nodiscard]] virtual QCoro::Task<void> removeKey(std::optional<QString> privateKeyPath,
                                                      std::optional<QString> publicKeyPath) = 0;
};

} // namespace velmora
