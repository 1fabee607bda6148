/*
 * Tests SSHHostRemoteActuator, which either hands a self-deleting shell script that runs ssh or
 * ssh-copy-id to a terminal, or runs ssh-copy-id itself with a password answered through an
 * askpass script. The fixture points XDG_RUNTIME_DIR at a private temporary folder, so every
 * script, key-link folder and askpass file the actuator writes can be checked for its mode and for
 * removal. A RecordingTerminal stands in for the desktop, and a shell recorder stands in for both
 * tools, storing arguments, standard input, key contents, environment and askpass answers under
 * records. Tests either compare script texts exactly or run a script with /bin/sh and read back
 * what the recorder stored. The last test drives the real ssh-copy-id against a silent TCP server
 * and checks that a time-out or a cancel ends every process it started.
 */
#include "remote/SSHHostRemoteActuator.h"

#include "common/AppError.h"
#include "common/Paths.h"
#include "config/SSHConfigParser.h"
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
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

#include <poll.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace velmora;
using test::TempWorkspace;

namespace {

// Stands in for the desktop: keeps what it was asked to open and says whether a window opened.
class RecordingTerminal final : public TerminalLaunchHandling {
public:
    // When false, openCommandScript throws terminalLaunchFailed after recording the script, so
    // tests can check that the actuator cleans up when no window opens.
    bool opens = true;
    // scriptPaths and scriptTexts grow in step, one entry per launch. The text is read at
    // hand-over because a script that has run has already deleted itself.
    QStringList scriptPaths;
    QStringList scriptTexts;

    QCoro::Task<void> openCommandScript(QString scriptPath) override
    {
        // Opening the file here checks that the script exists on disk at the moment the terminal
        // is asked to run it.
        QFile script(scriptPath);
        EXPECT_TRUE(script.open(QIODevice::ReadOnly)) << scriptPath.toStdString();
        scriptPaths.append(scriptPath);
        scriptTexts.append(QString::fromUtf8(script.readAll()));
        // The throw comes after the append, so a failed launch still counts in scriptPaths.
        // AScriptNoTerminalOpenedIsRemoved relies on this when it expects four entries.
        if (!opens)
            throw SSHHostRemoteActionError::terminalLaunchFailed("xterm is not installed.");
        co_return;
    }
};

// Stands in for ssh and ssh-copy-id (ssh -G is left to the real ssh): records its arguments
// (NUL-separated), what its standard input is, the key file it was given with -i (after a
// leading -f) as read through that path, and the askpass script's answer ("status|answer") to
// each of the FAKE_PROMPTS; then answers as FAKE_STDOUT, FAKE_STDERR and FAKE_STATUS say.
const QByteArray recorderScript = R"(#!/bin/sh
[ "$1" = -G ] && exec /usr/bin/ssh "$@"
printf '%s\0' "$@" > "$RECORD_DIR/args"
readlink /proc/self/fd/0 > "$RECORD_DIR/stdin"
[ "$1" = -f ] && shift
[ "$1" = -i ] && cat "$2" > "$RECORD_DIR/key"
if [ -n "$SSH_ASKPASS" ]; then
  : > "$RECORD_DIR/askpass"
  printf '%s\n' "$FAKE_PROMPTS" | while IFS= read -r prompt; do
    [ -n "$prompt" ] || continue
    answer=$("$SSH_ASKPASS" "$prompt")
    printf '%s|%s\n' "$?" "$answer" >> "$RECORD_DIR/askpass"
  done
fi
printf '%s|%s|%s' "${SSH_ASKPASS_REQUIRE-unset}" "${DISPLAY-unset}" "${SSH_COPY_ID_SECRET-unset}" > "$RECORD_DIR/env"
printf '%s' "$FAKE_STDOUT"
printf '%s' "$FAKE_STDERR" >&2
exit "${FAKE_STATUS:-0}"
)";

// Every script starts with this text. rm "$0" deletes the script as soon as a shell starts it, and
// "|| exit" ends the run before clear or ssh whenever that removal fails, as happens when the
// launcher has already removed the file.
const QString header = "#!/bin/sh\nrm \"$0\" 2>/dev/null || exit\nclear\n";
// Appended after ssh-copy-id in every deploy script. It keeps the tool's status, prints success or
// the status number, and waits for Return so the window stays open. Under runLaunchedScript,
// standard input is /dev/null, so the read returns at once.
const QString trailer = "status=$?\n"
                        "printf \"\\n\"\n"
                        "if [ $status -eq 0 ]; then\n"
                        "    printf \"Public key deployed successfully. Press Return to close...\"\n"
                        "else\n"
                        "    printf \"ssh-copy-id exited with status %d. Press Return to close...\" \"$status\"\n"
                        "fi\n"
                        "read -r _";

// Builds a one-directive entry whose Host value is exactly the given text. This lets tests feed
// values such as patterns, an empty host or control characters straight to the actuator's checks.
SSHConfigEntry hostEntry(const QString &host)
{
    return SSHConfigEntry::assembled("/c:1:" + host, host, 1, { { "1:host", "Host", host, "host" } });
}

std::optional<SSHHostRemoteActionError::Kind> remoteErrorKind(const std::function<void()> &operation)
{
    // Yields nothing when the operation throws no SSHHostRemoteActionError, so a comparison with a
    // Kind fails for a call that unexpectedly succeeds.
    const auto error = test::errorOf<SSHHostRemoteActionError>(operation);
    return error ? std::optional(error->kind()) : std::nullopt;
}

class SSHHostRemoteActuatorTest : public ::testing::Test {
protected:
    SSHHostRemoteActuatorTest()
    {
        // Written executable into tools. recordingActuator passes this one file as both tool
        // paths.
        recorder = tools.write("recorder", recorderScript, 0755);
    }

    // Everything the actuator writes goes to this test's own runtime folder.
    [[nodiscard]] QStringList leftInRuntimeFolder() const
    {
        // Hidden and system entries are listed too, so a leftover dot file, socket or fifo also
        // makes the folder count as not empty.
        return QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }

    // The private folder of links that a script hands ssh-copy-id instead of the key's own path.
    [[nodiscard]] QString keyLinkFolderIn(const QString &script) const
    {
        // The folder name allows no slash or quote. For example, a script containing
        // '<runtime>/ssh-copy-id-key-ab12/key.pub' yields '<runtime>/ssh-copy-id-key-ab12'.
        const QRegularExpression folder("'(" + QRegularExpression::escape(runtime.path())
                                        + "/ssh-copy-id-key-[^/']+)/key.pub'");
        const QRegularExpressionMatch match = folder.match(script);
        EXPECT_TRUE(match.hasMatch()) << script.toStdString();
        return match.captured(1);
    }

    // ssh reads the config of this test's own home, never the runner's.
    [[nodiscard]] QProcessEnvironment recorderEnvironment(const QString &status = "0") const
    {
        // Starts from the runner's environment so PATH and the like stay usable. Only HOME is
        // redirected, so the real ssh -G that the recorder delegates to reads this test's empty
        // home. DISPLAY is fixed at ":7" so the recorded environment shows it passed through
        // unchanged.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("RECORD_DIR", records.path());
        environment.insert("FAKE_STATUS", status);
        environment.insert("DISPLAY", ":7");
        return environment;
    }

    [[nodiscard]] SSHHostRemoteActuator recordingActuator(const QProcessEnvironment &environment)
    {
        // The second path is the ssh-copy-id tool, as the missing-tool case in
        // AFailedDeploymentCarriesTheToolsTextAndLeavesNoAskPassScript shows by making only that
        // path absent and getting ENOENT.
        return SSHHostRemoteActuator(terminal, { recorder, recorder }, environment);
    }

    [[nodiscard]] QStringList recordedArguments() const
    {
        // Each argument is followed by a NUL byte, so splitting leaves one empty element at the
        // end. For example, "-i\0k\0" splits to "-i", "k", "".
        QStringList arguments = QString::fromUtf8(records.read("args")).split(QChar(0));
        arguments.removeLast(); // after the last separator
        return arguments;
    }

    // Runs a launched command script as the terminal would, with the recorders standing in.
    QByteArray runLaunchedScript(const QString &recordersStatus = "0")
    {
        QProcess shell;
        // The recorders' exit status is set through FAKE_STATUS. Standard input is the null
        // device, so nothing waits for a keypress and the trailer's read ends at once.
        shell.setProcessEnvironment(recorderEnvironment(recordersStatus));
        shell.setStandardInputFile(QProcess::nullDevice());
        // Runs the most recent script. That script removes itself, so each launched script can be
        // run only once.
        shell.start("/bin/sh", { terminal.scriptPaths.last() });
        EXPECT_TRUE(shell.waitForFinished(30000));
        return shell.readAllStandardOutput();
    }

    TempWorkspace runtime;
    // Declared after runtime, which must exist first, and before actuator, so XDG_RUNTIME_DIR is
    // already set when the actuator is built and whenever it runs.
    test::ScopedEnvironmentVariable runtimeFolder { "XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()) };
    TempWorkspace workspace;
    TempWorkspace tools;
    TempWorkspace records;
    TempWorkspace home;
    QString recorder;
    RecordingTerminal terminal;
    // Built without tool paths, so it uses /usr/bin/ssh and /usr/bin/ssh-copy-id, as the expected
    // script texts below show.
    SSHHostRemoteActuator actuator { terminal };
};

} // namespace

TEST_F(SSHHostRemoteActuatorTest, WritesTheFourCommandScriptsExactly)
{
    const QString key = workspace.write("id_ed25519.pub", "ssh-ed25519 AAAA test\n");
    // The typed key "~/.ssh/id_x" appears in the script expanded against this home directory.
    const QString home = paths::homeDirectory();
    // A workspace other than the default one is passed to ssh as -F <workspace>/config. "~/.ssh"
    // and the default directory add no -F.
    const QString config = workspace.path() + "/config";

    test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::hostBlock(hostEntry("web")), std::nullopt, "~/.ssh"));
    test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::hostBlock(hostEntry("web")), std::nullopt, workspace.path()));
    test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::hostBlock(hostEntry("web")), key, SSHWorkspacePath::defaultDirectoryPath()));
    // The trailing slash still yields a single "/config", because the expected text reuses config.
    test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::hostBlock(hostEntry("web")), key, workspace.path() + "/"));
    // The target is trimmed of spaces and the newline. Port 2222 adds -p 2222, while port 22 and
    // port 0 in the calls that follow add no -p.
    test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::typedTarget("  me@db.example \n", 2222), "~/.ssh/id_x", QString()));
    test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::typedTarget("db", 22), "/k/id", QString()));
    test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::typedTarget("me@db", 0), key, QString()));
    test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::typedTarget("me@db", 2200), key, QString()));

    ASSERT_EQ(terminal.scriptTexts.size(), 8);
    // ssh-copy-id gets a link to the key in a private folder that the script removes at its end;
    // a public key without its private key is installed forced.
    const auto sshCopyID = [&](int script, const QString &arguments) {
        const QString folder = keyLinkFolderIn(terminal.scriptTexts.at(script));
        // The link must resolve to the real key, and its folder must be private to the user
        // (0700).
        EXPECT_EQ(QFileInfo(folder + "/key.pub").symLinkTarget(), key);
        EXPECT_EQ(runtime.mode(QFileInfo(folder).fileName()), 0700u);
        return "trap 'rm -rf '\\''" + folder + "'\\''' EXIT HUP INT TERM\n/usr/bin/ssh-copy-id -f -i '" + folder
            + "/key.pub'" + arguments + "\n" + trailer;
    };
    const QStringList expected {
        header + "printf \"Connecting to %s...\\n\\n\" 'web'\nexec /usr/bin/ssh 'web'",
        header + "printf \"Connecting to %s...\\n\\n\" 'web'\nexec /usr/bin/ssh -F '" + config + "' 'web'",
        header + "printf \"Deploying public key to %s...\\n\\n\" 'web'\n" + sshCopyID(2, " 'web'"),
        header + "printf \"Deploying public key to %s...\\n\\n\" 'web'\n" + sshCopyID(3, " -F '" + config + "' 'web'"),
        header + "printf \"Connecting to %s using %s...\\n\\n\" 'me@db.example' '" + home
            + "/.ssh/id_x'\nexec /usr/bin/ssh -i '" + home + "/.ssh/id_x' -p 2222 'me@db.example'",
        header + "printf \"Connecting to %s using %s...\\n\\n\" 'db' '/k/id'\nexec /usr/bin/ssh -i '/k/id' 'db'",
        header + "printf \"Deploying public key to %s...\\n\\n\" 'me@db'\n" + sshCopyID(6, " 'me@db'"),
        header + "printf \"Deploying public key to %s...\\n\\n\" 'me@db'\n" + sshCopyID(7, " -p 2200 'me@db'"),
    };
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(terminal.scriptTexts.at(i), expected.at(i)) << "script " << i;

    // Each kind of script has its own name prefix. All scripts sit directly in the runtime folder,
    // end in .command and are mode 0700.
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
    // Shadows the fixture's actuator with one whose tools are the recorder, so running a script
    // records what ssh or ssh-copy-id would have received.
    const SSHHostRemoteActuator actuator = recordingActuator(recorderEnvironment());
    // The host, key name and directory carry quotes, command substitutions, backticks, $HOME and
    // non-ASCII letters. Any shell expansion or word splitting in a script would change the
    // recorded arguments.
    const QString host = "o'brien-$(id)-`id`-név";
    const QString key = workspace.write("my key's $(id) `x` ключ.pub", "ssh-ed25519 AAAA test\n");
    TempWorkspace otherWorkspace;
    QDir(otherWorkspace.path()).mkdir("work space 'q' $HOME");
    const QString directory = otherWorkspace.path() + "/work space 'q' $HOME";

    struct Case {
        const char *name;
        std::function<void()> launch;
        QStringList arguments; // "<link>" stands for the link to the key that ssh-copy-id gets
        QByteArray shownAtTheEnd;
    };
    const Case cases[] = {
        { "connect to a Host block", [&] { test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::hostBlock(hostEntry(host)), std::nullopt, directory)); },
          { "-F", directory + "/config", host }, "" },
        { "ssh-copy-id for a Host block", [&] { test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::hostBlock(hostEntry(host)), key, directory)); },
          { "-f", "-i", "<link>", "-F", directory + "/config", host },
          "Public key deployed successfully. Press Return to close..." },
        { "connect with a key", [&] { test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::typedTarget(" " + host + " ", 2222), key, QString())); },
          { "-i", key, "-p", "2222", host }, "" },
        { "ssh-copy-id with a key", [&] { test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::typedTarget(host, 0), key, QString())); },
          { "-f", "-i", "<link>", host }, "Public key deployed successfully. Press Return to close..." },
    };
    for (const Case &c : cases) {
        // Cleared so that first() below refers to this case's script only.
        terminal.scriptPaths.clear();
        terminal.scriptTexts.clear();
        c.launch();
        ASSERT_EQ(terminal.scriptPaths.size(), 1) << c.name;
        QStringList arguments = c.arguments;
        // The link folder's name differs on each run, so the placeholder is replaced by the path
        // found in this script's text.
        if (const qsizetype link = arguments.indexOf("<link>"); link >= 0)
            arguments[link] = keyLinkFolderIn(terminal.scriptTexts.first()) + "/key.pub";
        const QByteArray shown = runLaunchedScript();
        EXPECT_EQ(recordedArguments(), arguments) << c.name;
        // The recorder copies whatever file follows -i, so matching contents prove the key path or
        // link resolved to the real key.
        if (arguments.contains("-i"))
            EXPECT_EQ(records.read("key"), "ssh-ed25519 AAAA test\n") << c.name;
        // Connect cases expect an empty ending, which every output has. Deploy cases expect the
        // success text because the recorder exits 0.
        EXPECT_TRUE(shown.endsWith(c.shownAtTheEnd)) << c.name << ": " << shown.toStdString();
        EXPECT_FALSE(QFileInfo::exists(terminal.scriptPaths.first())) << c.name;
    }
    // After all four runs, each script has deleted itself and each trap has removed its link
    // folder.
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHHostRemoteActuatorTest, TheTerminalScriptReportsAFailedSSHCopyID)
{
    const SSHHostRemoteActuator actuator = recordingActuator(recorderEnvironment());
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::typedTarget("db", 0), key, QString()));
    // Recorder status 3 goes through the trailer's else branch. The newline comes from its leading
    // printf.
    EXPECT_TRUE(runLaunchedScript("3").endsWith("\nssh-copy-id exited with status 3. Press Return to close..."));
}

// A terminal whose shell had the script open when the launcher gave up and removed it.
TEST_F(SSHHostRemoteActuatorTest, AScriptItsLauncherGaveUpOnRunsNothing)
{
    const SSHHostRemoteActuator actuator = recordingActuator(recorderEnvironment());
    test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::typedTarget("db", 22), "/k/id", QString()));
    QProcess lateTerminal;
    lateTerminal.setProcessEnvironment(recorderEnvironment());
    lateTerminal.setStandardInputFile(QProcess::nullDevice());
    // Opens the script on fd 3, removes it, then runs it from /dev/fd/3. The header's rm "$0" then
    // fails, so "|| exit" stops the run with a nonzero status before clear or ssh.
    lateTerminal.start("/bin/sh", { "-c", "exec 3<\"$1\" && rm \"$1\" && exec /bin/sh /dev/fd/3", "sh",
                                    terminal.scriptPaths.last() });
    ASSERT_TRUE(lateTerminal.waitForFinished(30000));
    EXPECT_NE(lateTerminal.exitCode(), 0);
    EXPECT_TRUE(lateTerminal.readAllStandardOutput().isEmpty());
    // The recorder writes args first thing, so its absence shows ssh never started.
    EXPECT_FALSE(QFileInfo::exists(records.filePath("args"))) << "ssh ran";
}

TEST_F(SSHHostRemoteActuatorTest, RefusesPatternsAndOptionLikeHostsBeforeWritingAnything)
{
    using Problem = SSHHostRemoteActionError::HostProblem;
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    // Where a host has two problems, the table fixes which one is reported. In "web !bad" the "!"
    // wins over the space. In "-oProxyCommand=touch /tmp/x" the space wins over the leading dash.
    // The trailing tab counts as a control character rather than whitespace.
    const std::pair<QString, Problem> refusedHosts[] = {
        { "*", Problem::wildcard },
        { "web-*", Problem::wildcard },
        { "db?", Problem::wildcard },
        { "!bad", Problem::wildcard },
        { "web !bad", Problem::wildcard },
        { "a b", Problem::severalPatterns },
        { "", Problem::empty },
        { "\"a b\"", Problem::whitespace },
        { "-oProxyCommand=touch /tmp/x", Problem::severalPatterns },
        { "-oProxyCommand=x", Problem::optionLike },
        { "web\u0001", Problem::controlCharacter },
        { "web\u007F", Problem::controlCharacter },
        { "web\t", Problem::controlCharacter },
    };
    for (const auto &[host, problem] : refusedHosts) {
        const SSHConfigEntry entry = hostEntry(host);
        EXPECT_EQ(SSHHostRemoteActuator::directConnectProblem(entry), problem) << host.toStdString();
        EXPECT_FALSE(SSHHostRemoteActuator::canConnectDirectly(entry)) << host.toStdString();
        // Connecting must fail with invalidHostAlias and carry the same problem that
        // directConnectProblem reports.
        const auto error = test::errorOf<SSHHostRemoteActionError>([&] { test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::hostBlock(entry), std::nullopt, workspace.path())); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::invalidHostAlias);
        EXPECT_EQ(error->hostProblem(), problem);
        EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::hostBlock(entry), key, workspace.path())); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
        // deployInApp refuses the alias too, although the key exists and a password is given.
        EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployInApp(SSHRemoteDestination::hostBlock(entry), key, "pw", workspace.path())); }),
                  SSHHostRemoteActionError::Kind::invalidHostAlias);
    }
    // Nothing was written for any refused host: no script reached the terminal, and no link or
    // askpass file remains.
    EXPECT_TRUE(terminal.scriptPaths.isEmpty());
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty());

    EXPECT_TRUE(SSHHostRemoteActuator::canConnectDirectly(hostEntry("web")));
    EXPECT_TRUE(SSHHostRemoteActuator::canConnectDirectly(hostEntry("me@web-01.example")));
    // A trailing comment after the alias is not counted as a second pattern.
    EXPECT_TRUE(SSHHostRemoteActuator::canConnectDirectly(hostEntry("web # the alias")));
}

TEST_F(SSHHostRemoteActuatorTest, TheCopiedCommandReachesTheBlockItWasCopiedFrom)
{
    const QString config = workspace.write("config", "Host web web.example.com # two names\n  HostName 192.0.2.1\n"
                                                     "Host db # production\n  HostName 192.0.2.2\n"
                                                     "Host \"quoted\"\n  HostName 192.0.2.3\n"
                                                     "Host *.internal\n  HostName 192.0.2.4\n",
                                           0600);
    // One entry per block in order. The two-name block and the wildcard block are refused. The
    // others copy as "ssh <alias>", with the quotes dropped from "quoted".
    const std::optional<QString> commands[] = { std::nullopt, "ssh db", "ssh quoted", std::nullopt };
    const QList<SSHConfigEntry> entries = SSHConfigParser::parseDocument(QString::fromUtf8(workspace.read("config")), config).entries();
    ASSERT_EQ(entries.size(), 4);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const SSHConfigEntry &entry = entries.at(i);
        SCOPED_TRACE(entry.host().toStdString());
        // sshCommandLine throws for a block it refuses. The refusal must happen exactly when no
        // command is expected.
        const auto refusal = test::errorOf<SSHHostRemoteActionError>([&] { (void)SSHHostRemoteActuator::sshCommandLine(entry); });
        EXPECT_EQ(refusal.has_value(), !commands[i]);
        if (!commands[i])
            continue;
        EXPECT_EQ(SSHHostRemoteActuator::sshCommandLine(entry), *commands[i]);
        const test::ToolRun resolved = test::runTool(
            "ssh", { "-G", "-T", "-o", "CanonicalizeHostname=no", "-F", config, "--", commands[i]->mid(4) });
        ASSERT_EQ(resolved.exitCode, 0) << resolved.errorOutput.toStdString();
        // The resolved hostname must be the HostName of the block the command was copied from.
        EXPECT_TRUE(resolved.output.contains("\nhostname " + entry.hostName().toUtf8() + "\n"));
    }
}

TEST_F(SSHHostRemoteActuatorTest, AMissingPublicKeyIsReportedBeforeAnyScript)
{
    const QString missing = workspace.filePath("absent.pub");
    EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::typedTarget("db", 22), missing, QString())); }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::hostBlock(hostEntry("web")), missing, workspace.path())); }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    EXPECT_EQ(remoteErrorKind([&] { test::awaitTask(actuator.deployInApp(SSHRemoteDestination::typedTarget("db", 22), missing, "", QString())); }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    EXPECT_EQ(remoteErrorKind([&] {
                  // A tilde path that names no file is reported the same way as an absolute
                  // missing path.
                  test::awaitTask(actuator.deployInApp(SSHRemoteDestination::hostBlock(hostEntry("web")), "~/velmora-absent.pub", "", workspace.path()));
              }),
              SSHHostRemoteActionError::Kind::missingPublicKey);
    // The key check comes before any script, link folder or askpass file is written.
    EXPECT_TRUE(terminal.scriptPaths.isEmpty());
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty());
    EXPECT_EQ(SSHHostRemoteActionError::missingPublicKey().description(), "Select a valid public key file (.pub) to deploy.");
}

TEST_F(SSHHostRemoteActuatorTest, AScriptNoTerminalOpenedIsRemoved)
{
    terminal.opens = false;
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    // One launch of each kind. Deploys write a key-link folder as well as a script, and every one
    // must be removed.
    const std::function<void()> launches[] = {
        [&] { test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::hostBlock(hostEntry("web")), std::nullopt, workspace.path())); },
        [&] { test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::hostBlock(hostEntry("web")), key, workspace.path())); },
        [&] { test::awaitTask(actuator.connectInTerminal(SSHRemoteDestination::typedTarget("db", 22), key, QString())); },
        [&] { test::awaitTask(actuator.deployInTerminal(SSHRemoteDestination::typedTarget("db", 22), key, QString())); },
    };
    for (const auto &launch : launches) {
        const auto error = test::errorOf<SSHHostRemoteActionError>(launch);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::terminalLaunchFailed);
        // The description is a fixed sentence followed by the terminal's own reason.
        EXPECT_EQ(error->description(), "Unable to open a terminal window for this SSH command. xterm is not installed.");
    }
    // Four scripts were handed over yet none remain, so the actuator removed each one after the
    // failed launch.
    EXPECT_EQ(terminal.scriptPaths.size(), 4);
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHHostRemoteActuatorTest, InAppDeploymentHandsThePasswordOverThroughTheEnvironmentOnly)
{
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    workspace.write("config", "Host web\n  HostName db.example\n  User alice\n");
    const QString password = "pa ss'word $(id)";
    // With no User given, ssh's prompt names the local account, so the expected prompt is built
    // from the current user's name.
    const QString localUser = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    // These options come first in every in-app run, before -F, -p and the destination.
    const QStringList options { "-o", "StrictHostKeyChecking=accept-new", "-o", "ConnectTimeout=15" };

    struct Case {
        const char *name;
        std::function<QCoro::Task<void>(const SSHHostRemoteActuator &)> deploy;
        QStringList arguments; // after "-f", "-i" and the link to the key
        QString environment;
        QString prompt; // ssh's password prompt for the destination, as ssh -G resolves it
        QByteArray answer;
    };
    const Case cases[] = {
        { "Host block, other workspace",
          [&](const auto &actuator) { return actuator.deployInApp(SSHRemoteDestination::hostBlock(hostEntry("web")), key, password, workspace.path()); },
          options + QStringList { "-F", workspace.path() + "/config", "web" }, "force|:7|" + password,
          "alice@db.example's password: ", "0|" + password.toUtf8() + "\n" },
        { "Host block, default workspace",
          [&](const auto &actuator) { return actuator.deployInApp(SSHRemoteDestination::hostBlock(hostEntry("web")), key, password, "~/.ssh/"); },
          options + QStringList { "web" }, "force|:7|" + password, localUser + "@web's password: ",
          "0|" + password.toUtf8() + "\n" },
        { "target with a port, no password",
          [&](const auto &actuator) { return actuator.deployInApp(SSHRemoteDestination::typedTarget(" me@db ", 2222), key, "", QString()); },
          options + QStringList { "-p", "2222", "me@db" }, "force|:7|unset", "me@db's password: ", "1|\n" },
        { "target on port 22",
          [&](const auto &actuator) { return actuator.deployInApp(SSHRemoteDestination::typedTarget("db", 22), key, password, QString()); },
          options + QStringList { "db" }, "force|:7|" + password, localUser + "@db's password: ",
          "0|" + password.toUtf8() + "\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = recorderEnvironment();
        // The recorded environment must show this inherited value replaced by the password, or
        // unset when the password is empty ("force|:7|unset").
        environment.insert("SSH_COPY_ID_SECRET", "inherited, never passed on");
        environment.insert("FAKE_PROMPTS", c.prompt);
        // Each case gets a fresh recording actuator, so the prompts and inherited secret belong to
        // this case alone.
        test::awaitTask(c.deploy(recordingActuator(environment)));

        const QStringList arguments = recordedArguments();
        ASSERT_GE(arguments.size(), 3);
        EXPECT_EQ(arguments.mid(0, 2), QStringList({ "-f", "-i" }));
        // The link lives in a folder under the runtime folder, like the terminal scripts' links.
        EXPECT_TRUE(arguments.at(2).startsWith(runtime.path() + "/ssh-copy-id-key-")) << arguments.at(2).toStdString();
        EXPECT_EQ(records.read("key"), "ssh-ed25519 AAAA test\n");
        EXPECT_EQ(arguments.mid(3), c.arguments);
        // The password may appear only in the environment, never on the command line.
        EXPECT_FALSE(arguments.join(' ').contains(password));
        EXPECT_EQ(QString::fromUtf8(records.read("env")), c.environment);
        // "0|password" means askpass answered. "1|" with an empty password means it exited 1 and
        // printed nothing.
        EXPECT_EQ(records.read("askpass"), c.answer);
        // ssh-copy-id gets no terminal on standard input, so any password request has to go
        // through askpass.
        EXPECT_EQ(records.read("stdin"), "/dev/null\n");
        // Checked per case: the askpass script and the link folder are gone after each run.
        EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
    }
}

TEST_F(SSHHostRemoteActuatorTest, ThePasswordAnswersOnlyTheDestinationsOwnPromptThreeTimesAtMost)
{
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    const QString target = "me@db's password: ";
    struct Prompt {
        QString text;
        bool answered;
    };
    // Only the exact target prompt is answered. Other users, jump hosts, key passphrases and
    // host-key questions get status 1, and a fourth identical target prompt is refused as well.
    const Prompt prompts[] = {
        { target, true },
        { "root@db's password: ", false },
        { "me@jump.example's password: ", false },
        { "Enter passphrase for key '/home/me/.ssh/id_ed25519': ", false },
        { "Are you sure you want to continue connecting (yes/no/[fingerprint])? ", false },
        { target, true },
        { target, true },
        { target, false },
    };
    QStringList texts;
    QByteArray expected;
    for (const Prompt &prompt : prompts) {
        texts << prompt.text;
        // The expected record lists one line per prompt, in the order the recorder asked them.
        expected += prompt.answered ? "0|secret\n" : "1|\n";
    }
    QProcessEnvironment environment = recorderEnvironment();
    environment.insert("FAKE_PROMPTS", texts.join('\n'));
    test::awaitTask(recordingActuator(environment).deployInApp(SSHRemoteDestination::typedTarget("me@db", 22), key, "secret", QString()));
    EXPECT_EQ(records.read("askpass"), expected);
}

TEST_F(SSHHostRemoteActuatorTest, AFailedDeploymentCarriesTheToolsTextAndLeavesNoAskPassScript)
{
    const QString key = workspace.write("id.pub", "ssh-ed25519 AAAA test\n");
    struct Case {
        QString errorOutput;
        QString output;
        QString description;
    };
    // The tool's error output is trimmed and used when it is not blank. Otherwise standard output
    // is trimmed and used. If both are empty, a fixed sentence is used. For example, " \n" on
    // error output falls through to "only on standard output".
    const Case cases[] = {
        { "\n  Permission denied, please try again.\n", "ignored", "Permission denied, please try again." },
        { " \n", "  only on standard output\n", "only on standard output" },
        { "", "", "Unable to deploy public key with ssh-copy-id." },
    };
    for (const Case &c : cases) {
        // Status 1 makes ssh-copy-id fail, so the text of the error comes from the outputs set
        // below.
        QProcessEnvironment environment = recorderEnvironment("1");
        environment.insert("FAKE_STDERR", c.errorOutput);
        environment.insert("FAKE_STDOUT", c.output);
        const SSHHostRemoteActuator actuator = recordingActuator(environment);
        const auto error = test::errorOf<SSHHostRemoteActionError>(
            [&] { test::awaitTask(actuator.deployInApp(SSHRemoteDestination::typedTarget("db", 22), key, "secret-pw", QString())); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::deployFailed);
        EXPECT_EQ(error->description(), c.description);
        // The askpass script and key link are removed after a failure too.
        EXPECT_TRUE(leftInRuntimeFolder().isEmpty());
    }

    // Only the ssh-copy-id path is missing, so starting it fails with ENOENT rather than with a
    // deployment error.
    const SSHHostRemoteActuator missingTool(terminal, { recorder, tools.filePath("absent-ssh-copy-id") },
                                            recorderEnvironment());
    const auto startFailure = test::errorOf<FileSystemError>(
        [&] { test::awaitTask(missingTool.deployInApp(SSHRemoteDestination::typedTarget("db", 22), key, "secret-pw", QString())); });
    ASSERT_TRUE(startFailure.has_value());
    EXPECT_EQ(startFailure->errorNumber(), ENOENT);
    // The start-failure text must not contain the password.
    EXPECT_FALSE(startFailure->description().contains("secret-pw"));
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty());
}

namespace {

// Processes whose environment carries the marker: a run and everything it started.
QStringList processesMarked(const QByteArray &marker)
{
    QStringList found;
    // Only numeric /proc entries are processes. An environ file that cannot be opened, such as one
    // belonging to another user or a process that has gone, is skipped.
    for (const QString &pid : QDir("/proc").entryList({ "[0-9]*" }, QDir::Dirs)) {
        QFile environ("/proc/" + pid + "/environ");
        // The marker has to match one whole NUL-separated entry, so a longer variable that merely
        // contains it does not count.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            found << pid;
    }
    return found;
}

// A killed process may take a moment to go: waits for each one's exit (a zombie has no
// environment left to read).
bool noProcessMarked(const QByteArray &marker)
{
    for (const QString &pid : processesMarked(marker)) {
        // A pidfd becomes readable when its process exits. Failing to open one means the pid no
        // longer exists.
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid.toInt(), 0));
        if (fd < 0)
            continue; // already gone
        pollfd exited { fd, POLLIN, 0 };
        // Waits up to 30 seconds for each process. Any process still running after that makes the
        // check fail.
        const int ready = ::poll(&exited, 1, 30000);
        ::close(fd);
        if (ready != 1)
            return false;
    }
    // Scanned again because a process may have started while the others were being waited on.
    return processesMarked(marker).isEmpty();
}

} // namespace

TEST_F(SSHHostRemoteActuatorTest, TheBackstopAndACancelEndTheRealSSHCopyIDWithEverythingItStarted)
{
    // This test needs the real tool and cannot use the recorder.
    if (!QFileInfo("/usr/bin/ssh-copy-id").isExecutable())
        GTEST_SKIP() << "ssh-copy-id is not installed";
    // Accepts and never says a word, so ssh waits for the greeting until its connect time-out.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> accepted;
    // Keeps every accepted socket open and counts the connections, which later show whether ssh
    // got as far as connecting.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { accepted << silent.nextPendingConnection(); });
    const QString key = workspace.makeKey("id_ed25519") + ".pub";
    QDir(home.path()).mkdir(".ssh");
    // A fresh random marker for each run. Every process started by the actuator inherits it, so
    // the tool's whole process tree can be found through /proc.
    const QByteArray marker = "VELMORA_TEST_RUN=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    // Removed so ssh does not use the runner's agent during the run.
    environment.remove("SSH_AUTH_SOCK");
    // Splits the marker at its first '=' into the variable's name and value.
    environment.insert(marker.left(marker.indexOf('=')), marker.mid(marker.indexOf('=') + 1));
    const auto deployError = [&](std::chrono::milliseconds runLimit,
                                 const std::shared_ptr<DeploymentCancellation> &cancellation) {
        // The connect time-out is far longer than runLimit, so only the actuator's own limit or
        // the cancel can end the run.
        const SSHHostRemoteActuator actuator(terminal, {}, environment,
                                             { .connectTimeout = std::chrono::minutes(5), .runLimit = runLimit });
        return test::errorOf<SSHHostRemoteActionError>([&] {
            test::awaitTask(actuator.deployInApp(SSHRemoteDestination::typedTarget("127.0.0.1", silent.serverPort()), key, "pw", QString(), cancellation));
        });
    };

    const auto timedOut = deployError(std::chrono::seconds(3), nullptr);
    ASSERT_TRUE(timedOut);
    // The description reports the limit in seconds, here 3.
    EXPECT_EQ(timedOut->description(), "ssh-copy-id did not finish within 3 seconds.");
    // A connection was accepted, so ssh was running and waiting when the limit ended it.
    EXPECT_FALSE(accepted.isEmpty());
    EXPECT_TRUE(noProcessMarked(marker)) << processesMarked(marker).join(' ').toStdString();

    // Cancelled once ssh has connected.
    const auto cancellation = std::make_shared<DeploymentCancellation>();
    // Added alongside the first handler, so each new connection is both recorded and cancels the
    // run.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { cancellation->cancel(); });
    const auto cancelled = deployError(std::chrono::minutes(10), cancellation);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->description(), "The key deployment was cancelled.");
    EXPECT_TRUE(noProcessMarked(marker)) << processesMarked(marker).join(' ').toStdString();

    // A cancel before the start starts nothing.
    const qsizetype connections = accepted.size();
    // The same cancellation is reused. It is already cancelled, so deployInApp must refuse before
    // starting the tool.
    const auto early = deployError(std::chrono::minutes(10), cancellation);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->description(), "The key deployment was cancelled.");
    // An unchanged connection count shows that nothing connected, so nothing was started.
    EXPECT_EQ(accepted.size(), connections);
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}
