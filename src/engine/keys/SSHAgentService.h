#pragma once

#include "keys/PassphraseVault.h"
#include "keys/SSHAgentManaging.h"

#include <QProcessEnvironment>

#include <chrono>
#include <memory>

namespace velmora {

// Talks to ssh-agent through ssh-add. A passphrase reaches ssh-add through a throw-away askpass
// script that prints it from the child's environment: never a command line, a file or a terminal.
class SSHAgentService final : public SSHAgentManaging {
public:
    static constexpr std::chrono::seconds defaultRunLimit { 60 };

    // The environment is the one every ssh-add run starts from (it names the agent's socket).
    // A run that outlasts the limit is stopped and fails.
    SSHAgentService(QString sshAddPath, std::shared_ptr<PassphraseVault> vault,
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                    std::chrono::milliseconds runLimit = defaultRunLimit);

    [[nodiscard]] static QString defaultSSHAddPath() { return QStringLiteral("/usr/bin/ssh-add"); }
    [[nodiscard]] const QString &sshAddPath() const { return sshAddPath_; }

    [[nodiscard]] QCoro::Task<QSet<QString>> loadedFingerprints() override;

    // With storeInKeychain and no passphrase, a passphrase kept in the vault is handed over; a
    // passphrase given and used for a successful load is kept there. A given passphrase that
    // ssh-add asked for again is incorrectPassphrase.
    [[nodiscard]] QCoro::Task<SSHAgentAddResult> addKey(QString privateKeyPath, std::optional<QString> passphrase,
                                           bool storeInKeychain) override;

    [[nodiscard]] QCoro::Task<void> removeKey(std::optional<QString> privateKeyPath,
                                              std::optional<QString> publicKeyPath) override;

private:
    QString sshAddPath_;
    std::shared_ptr<PassphraseVault> vault_;
    QProcessEnvironment environment_;
    std::chrono::milliseconds runLimit_;
};

} // namespace velmora
