#include "remote/SSHHostRemoteActuator.h"

#include "common/AppError.h"
#include "common/Paths.h"
#include "config/SSHWorkspacePath.h"
#include "remote/SSHHostRemoteActionError.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "QtPrinters.h"
#include "ScopedEnvironment.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using test::TempWorkspace;

namespace {

// Stands in for the desktop: keeps what it was asked to open and says whether a window opened.
class RecordingTerminal final : public TerminalLaunchHandling {
public:
    bool opens = true;
    QStringList scriptPaths;
    QStringList scriptTexts;

    bool openCommandScript(const QString &scriptPath) override
    {
        QFile script(scriptPath);
        EXPECT_TRUE(script.open(QIODevice::ReadOnly)) << scriptPath.toStdString();
        scriptPaths.append(scriptPath);
        scriptTexts.append(QString::fromUtf8(script.readAll()));
        return opens;
    }
};

// Stands in for ssh and ssh-copy-id: records its arguments (NUL-separated), what its standard
// input is, the askpass hand-over, and then answers as FAKE_STDOUT, FAKE_STDERR and FAKE_STATUS say.
const QByteArray recorderScript = R"(#!/bin/sh
printf '%s\0' "$@" > "$RECORD_DIR/args"
readlink /proc/self/fd/0 > "$RECORD_DIR/stdin"
if [ -n "$SSH_ASKPASS" ]; then
  cp "$SSH_ASKPASS" "$RECORD_DIR/askpass-script"
  "$SSH_ASKPASS" "me@host's password: " > "$RECORD_DIR/askpass-answer"
  echo $? > "$RECORD_DIR/askpass-status"
fi
printf '%s|%s|%s' "${SSH_ASKPASS_REQUIRE-unset}" "${DISPLAY-unset}" "${SSH_COPY_ID_SECRET-unset}" > "$RECORD_DIR/env"
printf '%s' "$FAKE_STDOUT"
printf '%s' "$FAKE_STDERR" >&2
exit "${FAKE_STATUS:-0}"
)";

const QString header = "#!/bin/sh\nrm -f \"$0\"\nclear\n";
const QString trailer = "status=$?\n"
                        "printf \"\\n\"\n"
                        "if [ $status -eq 0 ]; then\n"
                        "    printf \"Public key deployed successfully. Press Return to close...\"\n"
                        "else\n"
                        "    printf \"ssh-copy-id exited with status %d. Press Return to close...\" \"$status\"\n"
                        "fi\n"
                        "read -r _";

SSHConfigEntry hostEntry(const QString &host)
{
    SSHConfigEntry entry;
    entry.id = "/c:1:" + host;
    entry.host = host;
    entry.lineNumber = 1;
    entry.fields = { { "1:host", "Host", host, "host" } };
    return entry;
}

std::optional<SSHHostRemoteActionError::Kind> remoteErrorKind(const std::function<void()> &operation)
{
    const auto error = test::errorOf<SSHHostRemoteActionError>(operation);
    return error ? std::optional(error->kind()) : std::nullopt;
}

class SSHHostRemoteActuatorTest : public ::testing::Test {
protected:
    SSHHostRemoteActuatorTest()
    {
        recorder = tools.write("recorder", recorderScript, 0755);
    }

    // Everything the actuator writes goes to this test's own runtime folder.
    [[nodiscard]] QStringList leftInRuntimeFolder() const
    {
        return QDir(runtime.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    [[nodiscard]] QProcessEnvironment recorderEnvironment(const QString &status = "0") const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("RECORD_DIR", records.path());
        environment.insert("FAKE_STATUS", status);
        return environment;
    }

    [[nodiscard]] SSHHostRemoteActuator recordingActuator(const QProcessEnvironment &environment)
    {
        return SSHHostRemoteActuator(terminal, { recorder, recorder }, environment);
    }

    [[nodiscard]] QStringList recordedArguments() const
    {
        QStringList arguments = QString::fromUtf8(records.read("args")).split(QChar(0));
        arguments.removeLast(); // after the last separator
        return arguments;
    }

    // Runs a launched command script as the terminal would, with the recorders standing in.
    QByteArray runLaunchedScript(const QString &recordersStatus = "0")
    {
        QProcess shell;
        shell.setProcessEnvironment(recorderEnvironment(recordersStatus));
        shell.setStandardInputFile(QProcess::nullDevice());
        shell.start("/bin/sh", { terminal.scriptPaths.last() });
        EXPECT_TRUE(shell.waitForFinished(30000));
        return shell.readAllStandardOutput();
    }

    TempWorkspace runtime;
    test::ScopedEnvironmentVariable runtimeFolder { "XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()) };
    TempWorkspace workspace;
    TempWorkspace tools;
    TempWorkspace records;
    QString recorder;
    RecordingTerminal terminal;
    SSHHostRemoteActuator actuator { terminal };
};

} // namespace

TEST_F(SSHHostRemoteActuatorTest, WritesTheFourCommandScriptsExactly)
{
    const QString key = workspace.write("id_ed25519.pub", "ssh-ed25519 AAAA test\n");
    const QString home = paths::homeDirectory();
    const QString config = workspace.path() + "/config";

    actuator.connectInTerminal(hostEntry("web"), "~/.ssh");
    actuator.connectInTerminal(hostEntry("web"), workspace.path());
    actuator.runSSHCopyIDInTerminal(hostEntry("web"), key, SSHWorkspacePath::defaultDirectoryPath());
    actuator.runSSHCopyIDInTerminal(hostEntry("web"), key, workspace.path() + "/");
    actuator.connectWithKeyInTerminal("~/.ssh/id_x", "  me@db.example \n", 2222);
    actuator.connectWithKeyInTerminal("/k/id", "db", 22);
    actuator.runDirectSSHCopyIDInTerminal(key, "me@db", 0);
    actuator.runDirectSSHCopyIDInTerminal(key, "me@db", 2200);

    const QStringList expected {
        header + "printf \"Connecting to %s...\\n\\n\" 'web'\nexec /usr/bin/ssh 'web'",
        header + "printf \"Connecting to %s...\\n\\n\" 'web'\nexec /usr/bin/ssh -F '" + config + "' 'web'",
        header + "printf \"Deploying public key to %s...\\n\\n\" 'web'\n/usr/bin/ssh-copy-id -i '" + key + "' 'web'\n"
            + trailer,
        header + "printf \"Deploying public key to %s...\\n\\n\" 'web'\n/usr/bin/ssh-copy-id -i '" + key + "' -F '"
            + config + "' 'web'\n" + trailer,
        header + "printf \"Connecting to %s using %s...\\n\\n\" 'me@db.example' '" + home
            + "/.ssh/id_x'\nexec /usr/bin/ssh -i '" + home + "/.ssh/id_x' -p 2222 'me@db.example'",
        header + "printf \"Connecting to %s using %s...\\n\\n\" 'db' '/k/id'\nexec /usr/bin/ssh -i '/k/id' 'db'",
        header + "printf \"Deploying public key to %s...\\n\\n\" 'me@db'\n/usr/bin/ssh-copy-id -i '" + key
            + "' 'me@db'\n" + trailer,
        header + "printf \"Deploying public key to %s...\\n\\n\" 'me@db'\n/usr/bin/ssh-copy-id -i '" + key
            + "' -p 2200 'me@db'\n" + trailer,
    };
    ASSERT_EQ(terminal.scriptTexts.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(terminal.scriptTexts.at(i), expected.at(i)) << "script " << i;

    const QString prefixes[] = { "ssh-connect-", "ssh-connect-", "ssh-copy-id-", "ssh-copy-id-", "ssh-key-connect-",
                                 "ssh-key-connect-", "ssh-copy-id-direct-", "ssh-copy-id-direct-" };
    for (qsizetype i = 0; i < terminal.scriptPaths.size(); ++i) {
        const QFileInfo script(terminal.scriptPaths.at(i));
        EXPECT_EQ(script.path(), runtime.path());
        EXPECT_TRUE(script.fileName().startsWith(prefixes[i])) << script.fileName().toStdString();
        EXPECT_TRUE(script.fileName().endsWith(".command"));
        EXPECT_EQ(runtime.mode(script.fileName()), 0700u);
    }
}

TEST_F(SSHHostRemoteActuatorTest, AwkwardTextsReachTheToolsIntactAndTheScriptRemovesItself)
{
    const SSHHostRemoteActuator actuator = recordingActuator(recorderEnvironment());
    const QString host = "o'brien-$(id)-`id`-név";
    const QString key = workspace.write("my key's $(id) `x` ключ.pub", "ssh-ed25519 AAAA test\n");
    TempWorkspace otherWorkspace;
    QDir(otherWorkspace.path()).mkdir("work space 'q' $HOME");
    const QString directory = otherWorkspace.path() + "/work space 'q' $HOME";

    struct Case {
        const char *name;
        std::function<void()> launch;
        QStringList arguments;
        QByteArray shownAtTheEnd;
    };
    const Case cases[] = {
        { "connect to a Host block", [&] { actuator.connectInTerminal(hostEntry(host), directory); },
          { "-F", directory + "/config", host }, "" },
        { "ssh-copy-id for a Host block", [&] { actuator.runSSHCopyIDInTerminal(hostEntry(host), key, directory); },
          { "-i", key, "-F", directory + "/config", host }, "Public key deployed successfully. Press Return to close..." },
        { "connect with a key", [&] { actuator.connectWithKeyInTerminal(key, " " + host + " ", 2222); },
          { "-i", key, "-p", "2222", host }, "" },
        { "ssh-copy-id with a key", [&] { actuator.runDirectSSHCopyIDInTerminal(key, host, 0); },
          { "-i", key, host }, "Public key deployed successfully. Press Return to close..." },
    };
    for (const Case &c : cases) {
        terminal.scriptPaths.clear();
        c.launch();
        ASSERT_EQ(terminal.scriptPaths.size(), 1) << c.name;
        const QByteArray shown = runLaunchedScript();
        EXPECT_EQ(recordedArguments(), c.arguments) << c.name;
        EXPECT_TRUE(shown.endsWith(c.shownAtTheEnd)) << c.name << ": " << shown.toStdString();
        EXPECT_FALSE(QFileInfo::exists(terminal.scriptPaths.first())) << c.name;
    }
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHHostRemoteActuatorTest, TheTerminalScriptReportsAFailedSSHCopyID)
{
    const SSHHostRemoteActuator actuator = recordingActuator(recorderEnvironment());
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    actuator.runDirectSSHCopyIDInTerminal(key, "db", 0);
    EXPECT_TRUE(runLaunchedScript("3").endsWith("\nssh-copy-id exited with status 3. Press Return to close..."));
}

TEST_F(SSHHostRemoteActuatorTest, RefusesPatternsBadTargetsAndOptionLikeHostsBeforeWritingAnything)
{
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    const QString refusedHosts[] = { "*", "web-*", "db?", "!bad", "a b", "", "-oProxyCommand=touch /tmp/x",
                                     "-oProxyCommand=x", "web\u0001", "web\u007F", "web\t" };
    for (const QString &host : refusedHosts) {
        const SSHConfigEntry entry = hostEntry(host);
        EXPECT_FALSE(SSHHostRemoteActuator::canConnectDirectly(entry)) << host.toStdString();
        EXPECT_EQ(remoteErrorKind([&] { actuator.connectInTerminal(entry, workspace.path()); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
        EXPECT_EQ(remoteErrorKind([&] { actuator.runSSHCopyIDInTerminal(entry, key, workspace.path()); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
        EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployPublicKey(entry, key, "pw", workspace.path())); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
    }
    const QString refusedTargets[] = { "", "  \n", "me@db extra", "-oProxyCommand=x", "-p", "me@db\u001B[2J" };
    for (const QString &target : refusedTargets) {
        EXPECT_EQ(remoteErrorKind([&] { actuator.connectWithKeyInTerminal(key, target, 22); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
        EXPECT_EQ(remoteErrorKind([&] { actuator.runDirectSSHCopyIDInTerminal(key, target, 22); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
        EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployPublicKeyDirect(key, target, 22, "pw")); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
    }
    EXPECT_TRUE(terminal.scriptPaths.isEmpty());
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty());

    EXPECT_TRUE(SSHHostRemoteActuator::canConnectDirectly(hostEntry("web")));
    EXPECT_TRUE(SSHHostRemoteActuator::canConnectDirectly(hostEntry("me@web-01.example")));
    EXPECT_EQ(SSHHostRemoteActionError::invalidHostAlias().description(),
              "This Host entry uses wildcard patterns and cannot be connected to directly.");
}

TEST_F(SSHHostRemoteActuatorTest, AMissingPublicKeyIsReportedBeforeAnyScript)
{
    const QString missing = workspace.filePath("absent.pub");
    EXPECT_EQ(remoteErrorKind([&] { actuator.runDirectSSHCopyIDInTerminal(missing, "db", 22); }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    EXPECT_EQ(remoteErrorKind([&] { actuator.runSSHCopyIDInTerminal(hostEntry("web"), missing, workspace.path()); }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployPublicKeyDirect(missing, "db", 22, "")); }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    EXPECT_EQ(remoteErrorKind([&] {
                  test::awaitTask(actuator.deployPublicKey(hostEntry("web"), "~/velmora-absent.pub", "", workspace.path()));
              }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    EXPECT_TRUE(terminal.scriptPaths.isEmpty());
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty());
    EXPECT_EQ(SSHHostRemoteActionError::missingPublicKey().description(), "Select a valid public key file (.pub) to deploy.");
}

TEST_F(SSHHostRemoteActuatorTest, AScriptNoTerminalOpenedIsRemoved)
{
    terminal.opens = false;
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    const std::function<void()> launches[] = {
        [&] { actuator.connectInTerminal(hostEntry("web"), workspace.path()); },
        [&] { actuator.runSSHCopyIDInTerminal(hostEntry("web"), key, workspace.path()); },
        [&] { actuator.connectWithKeyInTerminal(key, "db", 22); },
        [&] { actuator.runDirectSSHCopyIDInTerminal(key, "db", 22); },
    };
    for (const auto &launch : launches) {
        const auto error = test::errorOf<SSHHostRemoteActionError>(launch);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::terminalLaunchFailed);
        EXPECT_EQ(error->description(), "Unable to open a terminal window for this SSH command.");
    }
    EXPECT_EQ(terminal.scriptPaths.size(), 4);
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHHostRemoteActuatorTest, InAppDeploymentHandsThePasswordOverThroughTheEnvironmentOnly)
{
    QProcessEnvironment environment = recorderEnvironment();
    environment.insert("SSH_COPY_ID_SECRET", "inherited, never passed on");
    const SSHHostRemoteActuator actuator = recordingActuator(environment);
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    const QString password = "pa ss'word $(id)";

    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> deploy;
        QStringList arguments;
        QString environment;
        QByteArray askPassScript;
        QByteArray askPassAnswer;
        QByteArray askPassStatus;
    };
    const QByteArray answering = "#!/bin/sh\nprintf '%s\\n' \"$SSH_COPY_ID_SECRET\"";
    const QByteArray declining = "#!/bin/sh\nexit 1";
    const Case cases[] = {
        { "Host block, other workspace",
          [&] { return actuator.deployPublicKey(hostEntry("web"), key, password, workspace.path()); },
          { "-i", key, "-o", "StrictHostKeyChecking=accept-new", "-F", workspace.path() + "/config", "web" },
          "force|:0|" + password, answering, password.toUtf8() + "\n", "0\n" },
        { "Host block, default workspace",
          [&] { return actuator.deployPublicKey(hostEntry("web"), key, password, "~/.ssh/"); },
          { "-i", key, "-o", "StrictHostKeyChecking=accept-new", "web" }, "force|:0|" + password, answering,
          password.toUtf8() + "\n", "0\n" },
        { "target with a port, no password",
          [&] { return actuator.deployPublicKeyDirect(key, " me@db ", 2222, ""); },
          { "-i", key, "-o", "StrictHostKeyChecking=accept-new", "-p", "2222", "me@db" }, "force|:0|unset", declining,
          "", "1\n" },
        { "target on port 22", [&] { return actuator.deployPublicKeyDirect(key, "db", 22, password); },
          { "-i", key, "-o", "StrictHostKeyChecking=accept-new", "db" }, "force|:0|" + password, answering,
          password.toUtf8() + "\n", "0\n" },
    };
    for (const Case &c : cases) {
        test::awaitTask(c.deploy());
        EXPECT_EQ(recordedArguments(), c.arguments) << c.name;
        EXPECT_FALSE(recordedArguments().join(' ').contains(password)) << c.name;
        EXPECT_EQ(QString::fromUtf8(records.read("env")), c.environment) << c.name;
        EXPECT_EQ(records.read("askpass-script"), c.askPassScript) << c.name;
        EXPECT_EQ(records.read("askpass-answer"), c.askPassAnswer) << c.name;
        EXPECT_EQ(records.read("askpass-status"), c.askPassStatus) << c.name;
        EXPECT_EQ(records.read("stdin"), "/dev/null\n") << c.name;
        EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << c.name;
    }
}

TEST_F(SSHHostRemoteActuatorTest, AFailedDeploymentCarriesTheToolsTextAndLeavesNoAskPassScript)
{
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    struct Case {
        QString errorOutput;
        QString output;
        QString description;
    };
    const Case cases[] = {
        { "\n  Permission denied, please try again.\n", "ignored", "Permission denied, please try again." },
        { " \n", "  only on standard output\n", "only on standard output" },
        { "", "", "Unable to deploy public key with ssh-copy-id." },
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment = recorderEnvironment("1");
        environment.insert("FAKE_STDERR", c.errorOutput);
        environment.insert("FAKE_STDOUT", c.output);
        const SSHHostRemoteActuator actuator = recordingActuator(environment);
        const auto error = test::errorOf<SSHHostRemoteActionError>(
            [&] { test::awaitTask(actuator.deployPublicKeyDirect(key, "db", 22, "secret-pw")); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::deployFailed);
        EXPECT_EQ(error->description(), c.description);
        EXPECT_TRUE(leftInRuntimeFolder().isEmpty());
    }

    const SSHHostRemoteActuator missingTool(terminal, { recorder, tools.filePath("absent-ssh-copy-id") },
                                            recorderEnvironment());
    const auto startFailure = test::errorOf<FileSystemError>(
        [&] { test::awaitTask(missingTool.deployPublicKeyDirect(key, "db", 22, "secret-pw")); });
    ASSERT_TRUE(startFailure.has_value());
    EXPECT_EQ(startFailure->errorNumber(), ENOENT);
    EXPECT_FALSE(startFailure->description().contains("secret-pw"));
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty());
}
