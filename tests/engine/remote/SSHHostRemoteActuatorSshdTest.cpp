/*
 * Drives SSHHostRemoteActuator against a real test sshd: deploying a public key in-app with a
 * password, through a terminal script, under hostile key names, with a HostKeyAlias, and from
 * public keys without their private half. The fixture writes an ssh config whose "target" block
 * points at the harness. It gives the client its own HOME and the harness's tool PATH, and sets
 * XDG_RUNTIME_DIR to a temporary folder that the tests expect to be empty afterwards. NoTerminal
 * throws if a terminal is opened. ScriptKeepingTerminal only records the script, so that
 * runAsTerminal can run it with an askpass that supplies the password.
 */
#include "config/SSHConfigParser.h"
#include "remote/SSHHostReachabilityChecker.h"
#include "remote/SSHHostReachabilityResolver.h"
#include "remote/SSHHostRemoteActionError.h"
#include "remote/SSHHostRemoteActuator.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "QtPrinters.h"
#include "ScopedEnvironment.h"
#include "SshdHarness.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;
using test::TempWorkspace;

namespace {

class NoTerminal final : public TerminalLaunchHandling {
public:
    // co_return makes this a coroutine, so the exception travels through the returned task to
    // whoever awaits it.
    QCoro::Task<void> openCommandScript(QString) override
    {
        throw SSHHostRemoteActionError::terminalLaunchFailed();
        co_return;
    }
};

// Keeps the script it was asked to open, for the test to run as a terminal would.
class ScriptKeepingTerminal final : public TerminalLaunchHandling {
public:
    QString scriptPath;
    QCoro::Task<void> openCommandScript(QString path) override
    {
        scriptPath = path;
        co_return;
    }
};

// Makes a folder this process's working folder for a scope: a command that a key name smuggles
// into a shell would leave its file there.
class ScopedWorkingFolder {
public:
    // The current folder is saved before the switch, so the destructor can restore it.
    explicit ScopedWorkingFolder(const QString &path)
        : saved_(QDir::currentPath())
    {
        EXPECT_TRUE(QDir::setCurrent(path));
    }
    ~ScopedWorkingFolder() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// A workspace whose config reaches the harness's sshd as "target"; ssh-copy-id's scratch folder
// goes to a home of the test's own, and its ssh runs are the harness's client. Nothing touches
// the real ~/.ssh.
class SSHHostRemoteActuatorAgainstSshd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a usable sshd on this machine the whole fixture is skipped, with the harness's
        // reason.
        if (const std::optional<QString> reason = test::SshdHarness::unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        sshd = std::make_unique<test::SshdHarness>();
        ASSERT_TRUE(sshd->isRunning());
        // IdentitiesOnly yes keeps ssh to identities given explicitly, not every key it could
        // find.
        configText = QStringLiteral("Host target\n"
                                    "  HostName 127.0.0.1\n"
                                    "  Port %1\n"
                                    "  User %2\n"
                                    "  IdentitiesOnly yes\n")
                         .arg(QString::number(sshd->port()), sshd->userName());
        workspace.write("config", configText.toUtf8(), 0600);
        QDir(clientHome.path()).mkdir(".ssh");
        // makeKey returns the private key's path, and ".pub" names its public half.
        publicKey = workspace.makeKey("id_ed25519") + ".pub";
    }

    [[nodiscard]] QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", clientHome.path());
        environment.insert("PATH", QFile::decodeName(sshd->clientSearchPath()));
        // Keys of the runner's own agent stay out of it: only the password may log in.
        environment.remove("SSH_AUTH_SOCK");
        return environment;
    }

    [[nodiscard]] QByteArray authorizedKeys() const
    {
        QFile file(sshd->userHome() + "/.ssh/authorized_keys");
        // A missing authorized_keys reads as empty, which the failed-password test relies on.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs a terminal script as the terminal would, ssh taking the password from an askpass;
    // returns what it printed.
    [[nodiscard]] QByteArray runAsTerminal(const QString &scriptPath) const
    {
        TempWorkspace tools;
        // The askpass prints TEST_PASSWORD, which is set only in this shell's environment.
        const QString askPass = tools.write("askpass", "#!/bin/sh\nprintf '%s\\n' \"$TEST_PASSWORD\"\n", 0755);
        QProcess shell;
        QProcessEnvironment environment = clientEnvironment();
        environment.insert("SSH_ASKPASS", askPass);
        // With "force", ssh asks the askpass even when a terminal is present.
        environment.insert("SSH_ASKPASS_REQUIRE", "force");
        environment.insert("TEST_PASSWORD", sshd->password());
        shell.setProcessEnvironment(environment);
        // Standard input is the null device, so nothing can be typed, and a password prompt can
        // only be answered by the askpass.
        shell.setStandardInputFile(QProcess::nullDevice());
        shell.start("/bin/sh", { scriptPath });
        EXPECT_TRUE(shell.waitForFinished(60000));
        // The output is read whether or not the shell finished within the 60 seconds.
        return shell.readAllStandardOutput();
    }

    [[nodiscard]] SSHConfigEntry targetEntry() const
    {
        return SSHConfigParser::parseDocument(configText, workspace.path() + "/config").entries().value(0);
    }

    TempWorkspace runtime;
    // Members are built in declaration order, so runtime exists before XDG_RUNTIME_DIR is pointed
    // at it; the variable is set for the fixture's lifetime.
    test::ScopedEnvironmentVariable runtimeFolder { "XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()) };
    TempWorkspace workspace;
    TempWorkspace clientHome;
    std::unique_ptr<test::SshdHarness> sshd;
    QString configText;
    QString publicKey;
    NoTerminal terminal;
};

} // namespace

TEST_F(SSHHostRemoteActuatorAgainstSshd, TheRightPasswordInstallsTheKey)
{
    const SSHHostRemoteActuator actuator(terminal, {}, clientEnvironment());
    test::awaitTask(actuator.deployInApp(SSHRemoteDestination::hostBlock(targetEntry()), publicKey, sshd->password(), workspace.path()));

    const QByteArray keyLine = workspace.read("id_ed25519.pub").trimmed();
    EXPECT_TRUE(authorizedKeys().contains(keyLine)) << authorizedKeys().toStdString();
    QFile knownHosts(sshd->clientKnownHostsPath());
    ASSERT_TRUE(knownHosts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(knownHosts.readAll().startsWith("[127.0.0.1]:" + QByteArray::number(sshd->port()) + " "));
    // An empty runtime folder means the deploy left nothing behind there.
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
}

TEST_F(SSHHostRemoteActuatorAgainstSshd, AWrongOrMissingPasswordFailsWithSSHCopyIDsText)
{
    const SSHHostRemoteActuator actuator(terminal, {}, clientEnvironment());
    // Both a wrong password and an empty one must fail.
    for (const QString &password : { sshd->password() + "x", QString() }) {
        const auto error = test::errorOf<SSHHostRemoteActionError>(
            [&] { test::awaitTask(actuator.deployInApp(SSHRemoteDestination::hostBlock(targetEntry()), publicKey, password, workspace.path())); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::deployFailed);
        EXPECT_TRUE(error->description().contains("Permission denied")) << error->description().toStdString();
        // The error text must not contain the password; the empty password is exempt, since every
        // text contains it.
        EXPECT_FALSE(!password.isEmpty() && error->description().contains(password));
        EXPECT_TRUE(authorizedKeys().isEmpty());
        EXPECT_TRUE(QDir(runtime.path()).isEmpty());
    }
}

TEST_F(SSHHostRemoteActuatorAgainstSshd, TheConfiguredHostIsReachable)
{
    const SSHHostReachabilityResolution resolution = SSHHostReachabilityResolver::resolveTarget(targetEntry());
    ASSERT_EQ(resolution.kind(), SSHHostReachabilityResolution::Kind::target);
    SSHHostReachabilityChecker checker;
    EXPECT_EQ(test::awaitTask(checker.check(*resolution.checkTarget(), 60s, nullptr)).kind(),
              SSHHostReachabilityCheckResult::Kind::reachable);
}

TEST_F(SSHHostRemoteActuatorAgainstSshd, HostileKeyNamesRunNothingAndTheKeysAreStillInstalled)
{
    TempWorkspace bait;
    // The process works in bait, so a "touch x" run by any shell would create its file there,
    // which the emptiness check after each name catches.
    const ScopedWorkingFolder inBait(bait.path());
    const SSHHostRemoteActuator actuator(terminal, {}, clientEnvironment());
    ScriptKeepingTerminal scriptTerminal;
    const SSHHostRemoteActuator launcher(scriptTerminal, {}, clientEnvironment());

    // Each name holds a shell metacharacter: command substitution, backticks, a double quote, a
    // backslash, a space, or a single quote followed by another command.
    const QString names[] = { "k$(touch x)", "k`touch x`", "k\"x", "k\\x", "k x", "k'x;touch x" };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString inApp = workspace.makeKey(name) + ".pub";
        test::awaitTask(actuator.deployInApp(SSHRemoteDestination::hostBlock(targetEntry()), inApp, sshd->password(), workspace.path()));
        EXPECT_TRUE(authorizedKeys().contains(workspace.read(name + ".pub").trimmed()));

        // The terminal key gets its own name, with " terminal" added, so both installs show up as
        // separate lines.
        const QString inTerminal = workspace.makeKey(name + " terminal") + ".pub";
        test::awaitTask(launcher.deployInTerminal(SSHRemoteDestination::hostBlock(targetEntry()), inTerminal, workspace.path()));
        EXPECT_TRUE(runAsTerminal(scriptTerminal.scriptPath).contains("Public key deployed successfully"));
        EXPECT_TRUE(authorizedKeys().contains(workspace.read(name + " terminal.pub").trimmed()));

        EXPECT_TRUE(QDir(bait.path()).isEmpty()) << "a command in the key name ran";
        EXPECT_TRUE(QDir(runtime.path()).isEmpty()) << "the links to the key were left";
    }
}

// ssh asks for "USER@ALIAS's password: " when a HostKeyAlias is set; the password must still go.
TEST_F(SSHHostRemoteActuatorAgainstSshd, APasswordPromptNamingTheHostKeyAliasIsAnswered)
{
    // HostKeyAlias is appended to the target block, which changes the text of the password prompt.
    const QString text = configText + "  HostKeyAlias aliased.example\n";
    workspace.write("config", text.toUtf8(), 0600);
    const SSHHostRemoteActuator actuator(terminal, {}, clientEnvironment());
    const SSHConfigEntry entry = SSHConfigParser::parseDocument(text, workspace.path() + "/config").entries().value(0);
    test::awaitTask(actuator.deployInApp(SSHRemoteDestination::hostBlock(entry), publicKey, sshd->password(), workspace.path()));
    EXPECT_TRUE(authorizedKeys().contains(workspace.read("id_ed25519.pub").trimmed()));
}

// ssh-copy-id checks whether a key is installed by logging in with the private key beside it; a
// public key alone has none, and is installed all the same, in-app and in the terminal.
TEST_F(SSHHostRemoteActuatorAgainstSshd, APublicKeyWithoutItsPrivateKeyIsInstalledAndAPairOnlyOnce)
{
    const SSHHostRemoteActuator actuator(terminal, {}, clientEnvironment());
    const QString target = sshd->userName() + "@127.0.0.1";
    const auto linesOf = [&](const QString &publicKeyFile) {
        return authorizedKeys().count(workspace.read(publicKeyFile).trimmed());
    };

    for (int run = 0; run < 2; ++run)
        test::awaitTask(actuator.deployInApp(SSHRemoteDestination::typedTarget(target, sshd->port()), publicKey, sshd->password(), QString()));
    EXPECT_EQ(linesOf("id_ed25519.pub"), 1) << "the second run finds the pair's key installed";

    // makeKey created a pair; removing the private key leaves the public key alone.
    QFile::remove(workspace.makeKey("lone_in_app"));
    test::awaitTask(
        actuator.deployInApp(SSHRemoteDestination::typedTarget(target, sshd->port()), workspace.filePath("lone_in_app.pub"), sshd->password(), QString()));
    EXPECT_EQ(linesOf("lone_in_app.pub"), 1);

    QFile::remove(workspace.makeKey("lone_for_block"));
    test::awaitTask(actuator.deployInApp(SSHRemoteDestination::hostBlock(targetEntry()), workspace.filePath("lone_for_block.pub"), sshd->password(), workspace.path()));
    EXPECT_EQ(linesOf("lone_for_block.pub"), 1);

    ScriptKeepingTerminal scriptTerminal;
    const SSHHostRemoteActuator launcher(scriptTerminal, {}, clientEnvironment());
    QFile::remove(workspace.makeKey("lone_in_terminal"));
    test::awaitTask(launcher.deployInTerminal(SSHRemoteDestination::typedTarget(target, sshd->port()), workspace.filePath("lone_in_terminal.pub"), QString()));
    EXPECT_TRUE(runAsTerminal(scriptTerminal.scriptPath).contains("Public key deployed successfully"));
    EXPECT_EQ(linesOf("lone_in_terminal.pub"), 1);
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
}
