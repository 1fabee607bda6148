#include "SSHHostRemoteActuator.h"

#include "common/AskPassScript.h"
#include "common/CapturedRun.h"
#include "common/HostRules.h"
#include "common/Paths.h"
#include "common/SerialExecutor.h"
#include "common/StrictDecoding.h"
#include "common/TemporaryScript.h"
#include "common/TextRules.h"
#include "config/SSHWorkspacePath.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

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

// A destination as ssh and ssh-copy-id are given it: the word that names it, after the option
// that resolves it (the workspace's config for a Host block, the port for a typed target).
struct ResolvedDestination {
    QString name;
    std::optional<std::pair<QString, QString>> option;
    bool isHostBlock = false;

    [[nodiscard]] QStringList optionArguments() const
    {
        return option ? QStringList { option->first, option->second } : QStringList();
    }
    // As words of a command script. The port goes in as a plain number.
    [[nodiscard]] QString scriptWords() const
    {
        QString words;
        if (option) {
            words = QLatin1Char(' ') + option->first + QLatin1Char(' ')
                + (isHostBlock ? shellQuoted(option->second) : option->second);
        }
        return words + QLatin1Char(' ') + shellQuoted(name);
    }
};

ResolvedDestination resolved(const SSHRemoteDestination &destination, const QString &sshDirectoryPath)
{
    if (const SSHConfigEntry *entry = destination.hostBlockEntry()) {
        ResolvedDestination result { SSHHostRemoteActuator::directAlias(*entry), std::nullopt, true };
        if (const std::optional<QString> config = workspaceConfig(sshDirectoryPath))
            result.option = std::pair(QStringLiteral("-F"), *config);
        return result;
    }
    const SSHRemoteDestination::TypedTarget &typed = *destination.typed();
    ResolvedDestination result { typed.target, std::nullopt, false };
    // ssh's own default needs no option; the sheets pass 0 for "none".
    if (typed.port >= 1 && typed.port != 22)
        result.option = std::pair(QStringLiteral("-p"), QString::number(typed.port));
    return result;
}

// The script removes itself first, so that it is gone whatever the session does; that removal
// also tells the terminal launcher that a terminal runs it.
QString commandScript(const QString &printfArguments, const QString &command)
{
    return QStringLiteral("#!/bin/sh\n") + TerminalLaunchHandling::claimCommand() + QStringLiteral("\nclear\nprintf ")
        + printfArguments + QLatin1Char('\n') + command;
}

// ssh-copy-id runs `eval` over the text "cat \"<key path>\"", so a key path holding "$(…)", a
// backtick, a quote or a backslash would run as a command. It is handed plainly named links to
// the key files in a private folder instead.
class KeyLinkFolder {
public:
    explicit KeyLinkFolder(const QString &publicKeyPath)
        : folder_(privateParentFolder() + QStringLiteral("/ssh-copy-id-key-XXXXXX"))
    {
        if (!folder_.isValid())
            throw FileSystemError(EACCES, QStringLiteral("Cannot create folder"), privateParentFolder());
        link(publicKeyPath, publicKeyLink());
        // ssh-copy-id logs in with the private key beside the public one, as ssh-copy-id -i would
        // find it (the same path without ".pub"), to see whether the key is installed already.
        if (publicKeyPath.endsWith(QLatin1String(".pub")) && QFileInfo::exists(publicKeyPath.chopped(4))) {
            link(publicKeyPath.chopped(4), folder_.filePath(QStringLiteral("key")));
            hasPrivateKey_ = true;
        }
    }

    [[nodiscard]] QString path() const { return folder_.path(); }
    [[nodiscard]] QString publicKeyLink() const { return folder_.filePath(QStringLiteral("key.pub")); }

    // Without a private key ssh-copy-id cannot make that check, and refuses unless forced (-f) to
    // install the key as it is.
    [[nodiscard]] bool hasPrivateKey() const { return hasPrivateKey_; }
    [[nodiscard]] QStringList keyOptions() const
    {
        return (hasPrivateKey_ ? QStringList() : QStringList { QStringLiteral("-f") })
            + QStringList { QStringLiteral("-i"), publicKeyLink() };
    }

    // For a terminal script, which removes the folder itself.
    void keep() { folder_.setAutoRemove(false); }

private:
    static QString privateParentFolder()
    {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return runtime.isEmpty() ? QDir::tempPath() : runtime;
    }

    static void link(const QString &target, const QString &linkPath)
    {
        if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()) != 0)
            throw FileSystemError::fromErrno(QStringLiteral("Cannot link to"), target);
    }

    QTemporaryDir folder_;
    bool hasPrivateKey_ = false;
};

struct Deployment {
    SSHRemoteToolPaths tools;
    SSHCopyIDLimits limits;
    QProcessEnvironment environment;
    QString publicKeyPath;
    QString password;
    ResolvedDestination destination;
    std::shared_ptr<DeploymentCancellation> cancellation;
};

QString seconds(std::chrono::milliseconds duration) { return QString::number(double(duration.count()) / 1000.0); }

void throwIfCancelled(const Deployment &deployment)
{
    if (deployment.cancellation && deployment.cancellation->isCancelled())
        throw SSHHostRemoteActionError::deployFailed(QStringLiteral("The key deployment was cancelled."));
}

// Runs a tool of the deployment within its limit; a cancel stops it at once. Nothing it starts
// outlives the run.
CapturedRun runBounded(const Deployment &deployment, const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment, std::chrono::milliseconds limit)
{
    const std::optional<CapturedRun> run =
        runCapturingOutput(program, arguments, environment.toStringList(),
                           { .limit = limit,
                             .stopStep = deployment.limits.terminationGrace,
                             .interruptDescriptor = deployment.cancellation ? deployment.cancellation->descriptor() : -1,
                             .leavesNothingRunning = true });
    throwIfCancelled(deployment);
    if (!run)
        throw SSHHostRemoteActionError::deployFailed(QFileInfo(program).fileName() + QStringLiteral(" did not finish within ")
                                                     + seconds(limit) + QStringLiteral(" seconds."));
    return *run;
}

QString failureText(const CapturedRun &run)
{
    const QString errorOutput = decodeUtf8TrimmedOrEmpty(run.errorOutput);
    return errorOutput.isEmpty() ? decodeUtf8TrimmedOrEmpty(run.output) : errorOutput;
}

// The prompt ssh shows for the destination's password, "USER@HOST's password: ", with user and
// host as ssh resolves them from the same options (HostKeyAlias, when set, names the host).
QString passwordPrompt(const Deployment &deployment, const QProcessEnvironment &environment)
{
    const CapturedRun run = runBounded(deployment, deployment.tools.ssh,
                                       QStringList { QStringLiteral("-G") } + deployment.destination.optionArguments()
                                           + QStringList { QStringLiteral("--"), deployment.destination.name },
                                       environment, deployment.limits.resolutionLimit);
    if (run.exitStatus != 0)
        throw SSHHostRemoteActionError::deployFailed(failureText(run));
    QMap<QString, QString> resolved;
    for (const QString &line : decodeUtf8TrimmedOrEmpty(run.output).split(QLatin1Char('\n'))) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space > 0)
            resolved.insert(line.left(space), line.mid(space + 1));
    }
    const QString host = resolved.value(QStringLiteral("hostkeyalias"), resolved.value(QStringLiteral("hostname")));
    return resolved.value(QStringLiteral("user")) + QLatin1Char('@') + host + QStringLiteral("'s password: ");
}

// Blocks its (background) thread until ssh-copy-id has ended.
void deployBlocking(const Deployment &deployment)
{
    throwIfCancelled(deployment);
    const QString keyPath = existingPublicKey(deployment.publicKeyPath);
    QProcessEnvironment environment = deployment.environment;
    environment.remove(secretVariable);
    const QString prompt = passwordPrompt(deployment, environment);
    const KeyLinkFolder keyLinks(keyPath);

    // The password reaches ssh only through the askpass script, which prints it from the child's
    // environment and only for the destination's own password prompt; without a password it
    // declines, so a server that insists fails the run.
    const AskPassScript askPass(QStringLiteral("ssh-copy-askpass"),
                                deployment.password.isEmpty()
                                    ? std::nullopt
                                    : std::optional(AskPassScript::Answers { secretVariable, prompt, 3 }));
    environment.insert(QStringLiteral("SSH_ASKPASS"), askPass.path());
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    if (!deployment.password.isEmpty())
        environment.insert(secretVariable, deployment.password);

    const QStringList arguments =
        keyLinks.keyOptions()
        + QStringList { QStringLiteral("-o"),
                      QStringLiteral("StrictHostKeyChecking=accept-new"),
                      QStringLiteral("-o"),
                      QStringLiteral("ConnectTimeout=")
                          + QString::number(std::chrono::ceil<std::chrono::seconds>(deployment.limits.connectTimeout).count()) }
        + deployment.destination.optionArguments() + QStringList { deployment.destination.name };
    const CapturedRun run =
        runBounded(deployment, deployment.tools.sshCopyID, arguments, environment, deployment.limits.runLimit);
    if (run.exitStatus != 0)
        throw SSHHostRemoteActionError::deployFailed(failureText(run));
}

QCoro::Task<void> deployInBackground(Deployment deployment)
{
    co_await runInBackground([deployment = std::move(deployment)] { deployBlocking(deployment); });
}

} // namespace

SSHHostRemoteActuator::SSHHostRemoteActuator(TerminalLaunchHandling &terminal, SSHRemoteToolPaths tools,
                                             QProcessEnvironment environment, SSHCopyIDLimits limits)
    : terminal_(terminal)
    , tools_(std::move(tools))
    , environment_(std::move(environment))
    , limits_(limits)
{
}

std::optional<SSHHostRemoteActionError::HostProblem> SSHHostRemoteActuator::directConnectProblem(const SSHConfigEntry &entry)
{
    using Problem = SSHHostRemoteActionError::HostProblem;
    const QStringList patterns = entry.patterns();
    if (patterns.isEmpty() || patterns.first().isEmpty())
        return Problem::empty;
    if (std::any_of(patterns.begin(), patterns.end(), hosts::isPattern))
        return Problem::wildcard;
    if (patterns.size() > 1)
        return Problem::severalPatterns;
    const QString &alias = patterns.first();
    if (text::containsWhitespaceOrNewline(alias))
        return Problem::whitespace;
    if (alias.startsWith(QLatin1Char('-')))
        return Problem::optionLike;
    if (hosts::holdsControlCharacter(entry.host()))
        return Problem::controlCharacter;
    return std::nullopt;
}

QString SSHHostRemoteActuator::directAlias(const SSHConfigEntry &entry)
{
    if (const std::optional<SSHHostRemoteActionError::HostProblem> problem = directConnectProblem(entry))
        throw SSHHostRemoteActionError::invalidHostAlias(*problem);
    return entry.patterns().first();
}

QString SSHHostRemoteActuator::sshCommandLine(const SSHConfigEntry &entry)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._@%+=:,/-]+$"));
    static const QRegularExpression specialInDoubleQuotes(QStringLiteral("[$`\\\\\"!\\p{Cc}]"));
    const QString alias = directAlias(entry);
    if (plain.match(alias).hasMatch())
        return QStringLiteral("ssh ") + alias;
    if (!specialInDoubleQuotes.match(alias).hasMatch())
        return QStringLiteral("ssh \"") + alias + QLatin1Char('"');
    return QStringLiteral("ssh ") + shellQuoted(alias);
}

QCoro::Task<void> SSHHostRemoteActuator::connectInTerminal(SSHRemoteDestination destination,
                                                           std::optional<QString> privateKeyPath,
                                                           QString sshDirectoryPath) const
{
    const ResolvedDestination to = resolved(destination, sshDirectoryPath);
    const QString name = shellQuoted(to.name);
    if (!privateKeyPath) {
        co_await launchCommandScript(commandScript(QStringLiteral("\"Connecting to %s...\\n\\n\" ") + name,
                                                   QStringLiteral("exec ") + shellWord(tools_.ssh) + to.scriptWords()),
                                     QStringLiteral("ssh-connect"));
        co_return;
    }
    const QString key = shellQuoted(paths::expandTilde(*privateKeyPath));
    co_await launchCommandScript(commandScript(QStringLiteral("\"Connecting to %s using %s...\\n\\n\" ") + name
                                                   + QLatin1Char(' ') + key,
                                               QStringLiteral("exec ") + shellWord(tools_.ssh) + QStringLiteral(" -i ")
                                                   + key + to.scriptWords()),
                                 QStringLiteral("ssh-key-connect"));
}

QCoro::Task<void> SSHHostRemoteActuator::deployInTerminal(SSHRemoteDestination destination, QString publicKeyPath,
                                                          QString sshDirectoryPath) const
{
    const ResolvedDestination to = resolved(destination, sshDirectoryPath);
    KeyLinkFolder keyLinks(existingPublicKey(publicKeyPath));
    // The links go when the script ends, however it ends.
    const QString removal = shellQuoted(QStringLiteral("rm -rf ") + shellQuoted(keyLinks.path()));
    co_await launchCommandScript(
        commandScript(QStringLiteral("\"Deploying public key to %s...\\n\\n\" ") + shellQuoted(to.name),
                      QStringLiteral("trap ") + removal + QStringLiteral(" EXIT HUP INT TERM\n")
                          + shellWord(tools_.sshCopyID) + (keyLinks.hasPrivateKey() ? QString() : QStringLiteral(" -f"))
                          + QStringLiteral(" -i ") + shellQuoted(keyLinks.publicKeyLink()) + to.scriptWords()
                          + QLatin1Char('\n') + statusTrailer),
        to.isHostBlock ? QStringLiteral("ssh-copy-id") : QStringLiteral("ssh-copy-id-direct"));
    keyLinks.keep();
}

QCoro::Task<void> SSHHostRemoteActuator::deployInApp(SSHRemoteDestination destination, QString publicKeyPath,
                                                     QString password, QString sshDirectoryPath,
                                                     std::shared_ptr<DeploymentCancellation> cancellation) const
{
    ResolvedDestination to = resolved(destination, sshDirectoryPath);
    if (cancellation)
        cancellation->throwIfUnusable();
    co_await deployInBackground({
        .tools = tools_,
        .limits = limits_,
        .environment = environment_,
        .publicKeyPath = std::move(publicKeyPath),
        .password = std::move(password),
        .destination = std::move(to),
        .cancellation = std::move(cancellation),
    });
}

QCoro::Task<void> SSHHostRemoteActuator::launchCommandScript(QString text, QString prefix) const
{
    TemporaryScript script(prefix, QStringLiteral(".command"));
    script.write(text.toUtf8());
    // Removed with `script` unless a terminal runs it: one that never reaches a terminal would
    // never remove itself.
    co_await terminal_.openCommandScript(script.path());
    script.keep();
}

} // namespace velmora
