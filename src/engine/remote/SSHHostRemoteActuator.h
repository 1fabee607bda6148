#pragma once

#include "config/SSHConfigEntry.h"
#include "remote/TerminalLaunchHandling.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>

namespace velmora {

struct SSHRemoteToolPaths {
    QString ssh = QStringLiteral("/usr/bin/ssh");
    QString sshCopyID = QStringLiteral("/usr/bin/ssh-copy-id");
};

// What the application model asks of the remote-session actuator; model tests answer it without
// opening a window or starting a process.
class SSHHostRemoteActionHandling {
public:
    virtual ~SSHHostRemoteActionHandling() = default;

    virtual void connectInTerminal(const SSHConfigEntry &entry, const QString &sshDirectoryPath) const = 0;
    virtual void runSSHCopyIDInTerminal(const SSHConfigEntry &entry, const QString &publicKeyPath,
                                        const QString &sshDirectoryPath) const = 0;
    virtual void connectWithKeyInTerminal(const QString &privateKeyPath, const QString &target, int port) const = 0;
    virtual void runDirectSSHCopyIDInTerminal(const QString &publicKeyPath, const QString &target, int port) const = 0;
    [[nodiscard]] virtual QCoro::Task<void> deployPublicKey(SSHConfigEntry entry, QString publicKeyPath,
                                                            QString password, QString sshDirectoryPath) const = 0;
    [[nodiscard]] virtual QCoro::Task<void> deployPublicKeyDirect(QString publicKeyPath, QString target, int port,
                                                                  QString password) const = 0;
};

// Starts what reaches a remote host: terminal sessions running ssh or ssh-copy-id through
// self-removing command scripts, and ssh-copy-id inside the program with the password handed over
// by an askpass script. Each operation exists for a Host block of the workspace's config and for
// a key with a free target ("[user@]host" and a port). It keeps no state between calls.
//
// Hosts and targets are refused with invalidHostAlias before anything is written or started when
// they start with "-" (ssh would read them as options) or hold control characters.
class SSHHostRemoteActuator final : public SSHHostRemoteActionHandling {
public:
    // The terminal must outlive this object; the environment is what the in-app runs start from.
    explicit SSHHostRemoteActuator(TerminalLaunchHandling &terminal, SSHRemoteToolPaths tools = {},
                                   QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // The entry names exactly one host: no wildcard, negation or second pattern.
    [[nodiscard]] static bool canConnectDirectly(const SSHConfigEntry &entry);
    // A free target as ssh and ssh-copy-id get it: trimmed. Throws invalidHostAlias when it is
    // empty, holds white space or could be read as an option.
    [[nodiscard]] static QString checkedTarget(const QString &target);

    // Terminal sessions: synchronous, main thread. They throw SSHHostRemoteActionError or, when the
    // script cannot be written, FileSystemError. The workspace's config is handed to ssh unless
    // the workspace is the default one.
    void connectInTerminal(const SSHConfigEntry &entry, const QString &sshDirectoryPath) const override;
    void runSSHCopyIDInTerminal(const SSHConfigEntry &entry, const QString &publicKeyPath,
                                const QString &sshDirectoryPath) const override;
    // The target is trimmed; a port is passed when it is at least 1 and not 22.
    void connectWithKeyInTerminal(const QString &privateKeyPath, const QString &target, int port) const override;
    void runDirectSSHCopyIDInTerminal(const QString &publicKeyPath, const QString &target, int port) const override;

    // In-app deployments: ssh-copy-id runs on a background thread, without a time-out; an empty
    // password means none is offered. They throw SSHHostRemoteActionError, or FileSystemError when
    // the askpass script cannot be written or ssh-copy-id cannot be started. The tasks copy what
    // they need from this object at once, so it may go away while they run.
    [[nodiscard]] QCoro::Task<void> deployPublicKey(SSHConfigEntry entry, QString publicKeyPath, QString password,
                                                    QString sshDirectoryPath) const override;
    [[nodiscard]] QCoro::Task<void> deployPublicKeyDirect(QString publicKeyPath, QString target, int port,
                                                          QString password) const override;

private:
    void launchCommandScript(const QString &text, const QString &prefix) const;

    TerminalLaunchHandling &terminal_;
    SSHRemoteToolPaths tools_;
    QProcessEnvironment environment_;
};

} // namespace velmora
