#pragma once

#include "config/SSHConfigEntry.h"
#include "remote/DeploymentCancellation.h"
#include "remote/SSHRemoteDestination.h"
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
// opening a window or starting a process. One method per action, for either kind of destination:
// a Host block is reached through the config of the workspace at sshDirectoryPath, a typed target
// with its port.
class SSHHostRemoteActionHandling {
public:
    virtual ~SSHHostRemoteActionHandling() = default;

    // With a private key, ssh is given it (-i). Both resolve once a terminal runs the session.
    [[nodiscard]] virtual QCoro::Task<void> connectInTerminal(SSHRemoteDestination destination,
                                                              std::optional<QString> privateKeyPath,
                                                              QString sshDirectoryPath) const = 0;
    [[nodiscard]] virtual QCoro::Task<void> deployInTerminal(SSHRemoteDestination destination, QString publicKeyPath,
                                                             QString sshDirectoryPath) const = 0;
    // A cancellation, when given, stops the run from another thread (a sheet's Cancel).
    [[nodiscard]] virtual QCoro::Task<void>
    deployInApp(SSHRemoteDestination destination, QString publicKeyPath, QString password, QString sshDirectoryPath,
                std::shared_ptr<DeploymentCancellation> cancellation = nullptr) const = 0;
};

// Starts what reaches a remote host: terminal sessions running ssh or ssh-copy-id through
// self-removing command scripts, and ssh-copy-id inside the program with the password handed over
// by an askpass script. It keeps no state between calls.
//
// A Host block is refused with invalidHostAlias before anything is written or started unless it
// names exactly one host that ssh would not read as an option (directAlias); a typed target was
// checked when it was made.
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
    // Terminal sessions, main thread: they resolve once a terminal runs the script, without
    // blocking the thread while they wait. They throw SSHHostRemoteActionError or, when the script
    // cannot be written, FileSystemError; a script no terminal ran is gone afterwards. A Host
    // block's alias is resolved through the workspace's config, which ssh is handed unless the
    // workspace is the default one; a typed target's port is passed when it is at least 1 and not
    // 22. ssh-copy-id gets the key files as plainly named links in a private folder, which the
    // script removes when it ends. The terminal launcher is asked before the first wait; nothing
    // else of this object is used afterwards.
    [[nodiscard]] QCoro::Task<void> connectInTerminal(SSHRemoteDestination destination,
                                                      std::optional<QString> privateKeyPath,
                                                      QString sshDirectoryPath) const override;
    [[nodiscard]] QCoro::Task<void> deployInTerminal(SSHRemoteDestination destination, QString publicKeyPath,
                                                     QString sshDirectoryPath) const override;

    // In-app deployment: ssh-copy-id runs on a background thread. The password answers only the
    // destination's own password prompt ("USER@HOST's password: " as `ssh -G` resolves them), at
    // most three times; an empty password means none is offered. ssh-copy-id gets the key files
    // as plainly named links, a connect time-out, and the backstop of the limits; a cancel or
    // the backstop ends its whole process group, and nothing it started outlives the run. It
    // throws SSHHostRemoteActionError (deployFailed also for a cancel or the backstop), or
    // FileSystemError when the askpass script, the links or the cancellation's descriptor cannot
    // be made or a tool cannot be started. The task copies what it needs from this object at
    // once, so it may go away while it runs.
    [[nodiscard]] QCoro::Task<void> deployInApp(SSHRemoteDestination destination, QString publicKeyPath, QString password,
                                                QString sshDirectoryPath,
                                                std::shared_ptr<DeploymentCancellation> cancellation = nullptr) const override;

private:
    [[nodiscard]] QCoro::Task<void> launchCommandScript(QString text, QString prefix) const;

    TerminalLaunchHandling &terminal_;
    SSHRemoteToolPaths tools_;
    QProcessEnvironment environment_;
    SSHCopyIDLimits limits_;
};

} // namespace velmora
