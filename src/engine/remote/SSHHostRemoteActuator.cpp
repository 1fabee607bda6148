#include "SSHHostRemoteActuator.h"

#include "common/CapturedRun.h"
#include "common/HostRules.h"
#include "common/Paths.h"
#include "common/SerialExecutor.h"
#include "common/StrictDecoding.h"
#include "common/TemporaryScript.h"
#include "common/TextRules.h"
#include "config/SSHWorkspacePath.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace velmora {

namespace {

const QString secretVariable = QStringLiteral("SSH_COPY_ID_SECRET");

// Keeps the window open until Return, so the user can read how ssh-copy-id ended.
const QString statusTrailer = QStringLiteral(
    "status=$?\n"
    "printf \"\\n\"\n"
    "if [ $status -eq 0 ]; then\n"
    "    printf \"Public key deployed successfully. Press Return to close...\"\n"
    "else\n"
    "    printf \"ssh-copy-id exited with status %d. Press Return to close...\" \"$status\"\n"
    "fi\n"
    "read -r _");

// A tool path goes into a script as it is unless the shell would read it differently.
QString shellWord(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    return plain.match(text).hasMatch() ? text : shellQuoted(text);
}

void requireDirectConnection(const SSHConfigEntry &entry)
{
    if (!SSHHostRemoteActuator::canConnectDirectly(entry))
        throw SSHHostRemoteActionError::invalidHostAlias();
}

QString existingPublicKey(const QString &publicKeyPath)
{
    const QString expanded = paths::expandTilde(publicKeyPath);
    if (!QFileInfo::exists(expanded))
        throw SSHHostRemoteActionError::missingPublicKey();
    return expanded;
}

// The workspace's config, when it is not the one ssh reads by itself.
std::optional<QString> workspaceConfig(const QString &sshDirectoryPath)
{
    const QString config = SSHWorkspacePath::configFilePath(sshDirectoryPath);
    if (config == SSHWorkspacePath::configFilePath(SSHWorkspacePath::defaultDirectoryPath()))
        return std::nullopt;
    return config;
}

// ssh's own default needs no option; the sheets pass 0 for "none".
std::optional<QString> portNumber(int port)
{
    if (port < 1 || port == 22)
        return std::nullopt;
    return QString::number(port);
}

QString portOption(int port)
{
    const std::optional<QString> number = portNumber(port);
    return number ? QStringLiteral(" -p ") + *number : QString();
}

QString configOption(const QString &sshDirectoryPath)
{
    const std::optional<QString> config = workspaceConfig(sshDirectoryPath);
    return config ? QStringLiteral(" -F ") + shellQuoted(*config) : QString();
}

// The script removes itself first, so that it is gone whatever the session does.
QString commandScript(const QString &printfArguments, const QString &command)
{
    return QStringLiteral("#!/bin/sh\nrm -f \"$0\"\nclear\nprintf ") + printfArguments + QLatin1Char('\n') + command;
}

struct Deployment {
    QString program;
    QProcessEnvironment environment;
    QString publicKeyPath;
    QString password;
    QStringList options; // between the StrictHostKeyChecking option and the destination
    QString destination;
};

// Blocks its (background) thread until ssh-copy-id has ended.
void deployBlocking(const Deployment &deployment)
{
    const QString keyPath = existingPublicKey(deployment.publicKeyPath);

    // The password reaches ssh only through the askpass script, which prints it from the child's
    // environment; without one the script declines, so a server that insists fails the run.
    TemporaryScript askPass(QStringLiteral("ssh-copy-askpass"), QStringLiteral(".sh"));
    askPass.write(deployment.password.isEmpty() ? QByteArrayLiteral("#!/bin/sh\nexit 1")
                                                : QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$SSH_COPY_ID_SECRET\""));

    QProcessEnvironment environment = deployment.environment;
    environment.insert(QStringLiteral("SSH_ASKPASS"), askPass.path());
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    if (deployment.password.isEmpty())
        environment.remove(secretVariable);
    else
        environment.insert(secretVariable, deployment.password);

    const QStringList arguments = QStringList { QStringLiteral("-i"), keyPath, QStringLiteral("-o"),
                                                QStringLiteral("StrictHostKeyChecking=accept-new") }
        + deployment.options + QStringList { deployment.destination };
    const CapturedRun run = runCapturingOutput(deployment.program, arguments, environment.toStringList());
    if (run.exitStatus == 0)
        return;
    const QString errorOutput = decodeUtf8TrimmedOrEmpty(run.errorOutput);
    throw SSHHostRemoteActionError::deployFailed(errorOutput.isEmpty() ? decodeUtf8TrimmedOrEmpty(run.output) : errorOutput);
}

QCoro::Task<void> deployInBackground(Deployment deployment)
{
    co_await runInBackground([deployment = std::move(deployment)] { deployBlocking(deployment); });
}

} // namespace

SSHHostRemoteActuator::SSHHostRemoteActuator(TerminalLaunchHandling &terminal, SSHRemoteToolPaths tools,
                                             QProcessEnvironment environment)
    : terminal_(terminal)
    , tools_(std::move(tools))
    , environment_(std::move(environment))
{
}

QString SSHHostRemoteActuator::checkedTarget(const QString &target)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(target);
    if (trimmed.isEmpty() || text::containsWhitespaceOrNewline(trimmed) || !hosts::isSafeToolArgument(trimmed))
        throw SSHHostRemoteActionError::invalidHostAlias();
    return trimmed;
}

bool SSHHostRemoteActuator::canConnectDirectly(const SSHConfigEntry &entry)
{
    const QStringList patterns = text::splitAtWhitespace(entry.host);
    if (patterns.size() != 1)
        return false;
    const QString &alias = patterns.first();
    return !hosts::isPattern(alias) && hosts::isSafeToolArgument(alias) && !hosts::holdsControlCharacter(entry.host);
}

void SSHHostRemoteActuator::connectInTerminal(const SSHConfigEntry &entry, const QString &sshDirectoryPath) const
{
    requireDirectConnection(entry);
    const QString host = shellQuoted(entry.host);
    launchCommandScript(commandScript(QStringLiteral("\"Connecting to %s...\\n\\n\" ") + host,
                                      QStringLiteral("exec ") + shellWord(tools_.ssh)
                                          + configOption(sshDirectoryPath) + QLatin1Char(' ') + host),
                        QStringLiteral("ssh-connect"));
}

void SSHHostRemoteActuator::runSSHCopyIDInTerminal(const SSHConfigEntry &entry, const QString &publicKeyPath,
                                                   const QString &sshDirectoryPath) const
{
    requireDirectConnection(entry);
    const QString key = shellQuoted(existingPublicKey(publicKeyPath));
    const QString host = shellQuoted(entry.host);
    launchCommandScript(commandScript(QStringLiteral("\"Deploying public key to %s...\\n\\n\" ") + host,
                                      shellWord(tools_.sshCopyID) + QStringLiteral(" -i ") + key
                                          + configOption(sshDirectoryPath) + QLatin1Char(' ') + host
                                          + QLatin1Char('\n') + statusTrailer),
                        QStringLiteral("ssh-copy-id"));
}

void SSHHostRemoteActuator::connectWithKeyInTerminal(const QString &privateKeyPath, const QString &target,
                                                     int port) const
{
    const QString destination = shellQuoted(checkedTarget(target));
    const QString key = shellQuoted(paths::expandTilde(privateKeyPath));
    launchCommandScript(commandScript(QStringLiteral("\"Connecting to %s using %s...\\n\\n\" ") + destination
                                          + QLatin1Char(' ') + key,
                                      QStringLiteral("exec ") + shellWord(tools_.ssh) + QStringLiteral(" -i ") + key
                                          + portOption(port) + QLatin1Char(' ') + destination),
                        QStringLiteral("ssh-key-connect"));
}

void SSHHostRemoteActuator::runDirectSSHCopyIDInTerminal(const QString &publicKeyPath, const QString &target,
                                                         int port) const
{
    const QString destination = shellQuoted(checkedTarget(target));
    const QString key = shellQuoted(existingPublicKey(publicKeyPath));
    launchCommandScript(commandScript(QStringLiteral("\"Deploying public key to %s...\\n\\n\" ") + destination,
                                      shellWord(tools_.sshCopyID) + QStringLiteral(" -i ") + key + portOption(port)
                                          + QLatin1Char(' ') + destination + QLatin1Char('\n') + statusTrailer),
                        QStringLiteral("ssh-copy-id-direct"));
}

QCoro::Task<void> SSHHostRemoteActuator::deployPublicKey(SSHConfigEntry entry, QString publicKeyPath,
                                                         QString password, QString sshDirectoryPath) const
{
    requireDirectConnection(entry);
    const std::optional<QString> config = workspaceConfig(sshDirectoryPath);
    co_await deployInBackground({
        .program = tools_.sshCopyID,
        .environment = environment_,
        .publicKeyPath = std::move(publicKeyPath),
        .password = std::move(password),
        .options = config ? QStringList { QStringLiteral("-F"), *config } : QStringList(),
        .destination = entry.host,
    });
}

QCoro::Task<void> SSHHostRemoteActuator::deployPublicKeyDirect(QString publicKeyPath, QString target, int port,
                                                               QString password) const
{
    const QString destination = checkedTarget(target);
    const std::optional<QString> number = portNumber(port);
    co_await deployInBackground({
        .program = tools_.sshCopyID,
        .environment = environment_,
        .publicKeyPath = std::move(publicKeyPath),
        .password = std::move(password),
        .options = number ? QStringList { QStringLiteral("-p"), *number } : QStringList(),
        .destination = destination,
    });
}

void SSHHostRemoteActuator::launchCommandScript(const QString &text, const QString &prefix) const
{
    TemporaryScript script(prefix, QStringLiteral(".command"));
    script.write(text.toUtf8());
    // A script that never reaches a terminal would never remove itself.
    if (!terminal_.openCommandScript(script.path()))
        throw SSHHostRemoteActionError::terminalLaunchFailed();
    script.keep();
}

} // namespace velmora
