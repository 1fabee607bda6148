#pragma once

#include "config/SSHConfigEntry.h"
#include "remote/DeploymentCancellation.h"
#include "remote/SSHHostRemoteActionError.h"
#include "remote/TerminalLaunchHandling.h"

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

struct SSHRemoteToolPaths {
    QString ssh = QStringLiteral("/usr/bin/ssh");
    QString sshCopyID = QStringLiteral("/usr/bin/ssh-copy-id");
};

// How long an in-app deployment may take.
struct SSHCopyIDLimits {
    // ssh's own limit for each connection, the SSH greeting included: ssh-copy-id connects a few
    // times, so a server that accepts and never answers ends the run after a few of these.
    std::chrono::milliseconds connectTimeout { std::chrono::seconds(15) };
    // The backstop for the whole ssh-copy-id run.
    std::chrono::milliseconds runLimit { std::chrono::seconds(120) };
    // For `ssh -G`, which resolves the destination's user and host before the run.
    std::chrono::milliseconds resolutionLimit { std::chrono::seconds(15) };
    // From the terminate request to the kill.
    std::chrono::milliseconds terminationGrace { std::chrono::seconds(2) };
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
    // A cancellation, when given, stops the run from another thread (a sheet's Cancel).
    [[nodiscard]] virtual QCoro::Task<void>
    deployPublicKey(SSHConfigEntry entry, QString publicKeyPath, QString password, QString sshDirectoryPath,
                    std::shared_ptr<DeploymentCancellation> cancellation = nullptr) const = 0;
    [[nodiscard]] virtual QCoro::Task<void>
    deployPublicKeyDirect(QString publicKeyPath, QString target, int port, QString password,
                          std::shared_ptr<DeploymentCancellation> cancellation = nullptr) const = 0;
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
                                   QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                                   SSHCopyIDLimits limits = {});

    // What keeps the entry from naming exactly one host, as ssh reads its Host line (a wildcard,
    // a negation, a second pattern, an alias ssh would read as an option); none when it does.
    [[nodiscard]] static std::optional<SSHHostRemoteActionError::HostProblem>
    directConnectProblem(const SSHConfigEntry &entry);
    [[nodiscard]] static bool canConnectDirectly(const SSHConfigEntry &entry)
    {
        return !directConnectProblem(entry);
    }
    // The one alias the entry names, which ssh is given to connect to. Throws invalidHostAlias
    // with the entry's problem.
    [[nodiscard]] static QString directAlias(const SSHConfigEntry &entry);
    // The command "Copy SSH Command" copies: "ssh " and the direct alias as one shell word that,
    // pasted into a terminal, runs nothing but ssh. Throws as directAlias.
    [[nodiscard]] static QString sshCommandLine(const SSHConfigEntry &entry);
    // A free target (or the alias it is saved under) as ssh and ssh-copy-id get it: trimmed.
    // Throws invalidHostAlias naming the subject when it is empty, holds white space or control
    // characters, or could be read as an option.
    [[nodiscard]] static QString
    checkedTarget(const QString &target,
                  SSHHostRemoteActionError::HostSubject subject = SSHHostRemoteActionError::HostSubject::target);

    // Terminal sessions: synchronous, main thread. They throw SSHHostRemoteActionError or, when the
    // script cannot be written, FileSystemError. The workspace's config is handed to ssh unless
    // the workspace is the default one. ssh-copy-id gets the key files as plainly named links in
    // a private folder, which the script removes when it ends.
    void connectInTerminal(const SSHConfigEntry &entry, const QString &sshDirectoryPath) const override;
    void runSSHCopyIDInTerminal(const SSHConfigEntry &entry, const QString &publicKeyPath,
                                const QString &sshDirectoryPath) const override;
    // The target is trimmed; a port is passed when it is at least 1 and not 22.
    void connectWithKeyInTerminal(const QString &privateKeyPath, const QString &target, int port) const override;
    void runDirectSSHCopyIDInTerminal(const QString &publicKeyPath, const QString &target, int port) const override;

    // In-app deployments: ssh-copy-id runs on a background thread. The password answers only the
    // destination's own password prompt ("USER@HOST's password: " as `ssh -G` resolves them), at
    // most three times; an empty password means none is offered. ssh-copy-id gets the key files
    // as plainly named links, a connect time-out, and the backstop of the limits; a cancel or
    // the backstop ends its whole process group, and nothing it started outlives the run. They
    // throw SSHHostRemoteActionError (deployFailed also for a cancel or the backstop), or
    // FileSystemError when the askpass script or the links cannot be made or a tool cannot be
    // started. The tasks copy what they need from this object at once, so it may go away while
    // they run.
    [[nodiscard]] QCoro::Task<void> deployPublicKey(SSHConfigEntry entry, QString publicKeyPath, QString password,
                                                    QString sshDirectoryPath,
                                                    std::shared_ptr<DeploymentCancellation> cancellation = nullptr) const override;
    [[nodiscard]] QCoro::Task<void>
    deployPublicKeyDirect(QString publicKeyPath, QString target, int port, QString password,
                          std::shared_ptr<DeploymentCancellation> cancellation = nullptr) const override;

private:
    void launchCommandScript(const QString &text, const QString &prefix) const;
    void launchSSHCopyIDScript(const QString &printfArguments, const QString &publicKeyPath,
                               const QString &destinationArguments, const QString &prefix) const;

    TerminalLaunchHandling &terminal_;
    SSHRemoteToolPaths tools_;
    QProcessEnvironment environment_;
    SSHCopyIDLimits limits_;
};

} // namespace velmora
