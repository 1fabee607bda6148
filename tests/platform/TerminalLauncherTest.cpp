#include "TerminalLauncher.h"

#include "remote/SSHHostRemoteActionError.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;
using namespace std::chrono_literals;
using test::TempWorkspace;

namespace {

const QString cannotOpen = QStringLiteral("Unable to open a terminal window for this SSH command.");

// How a stand-in terminal acts once it has written its name and arguments to the log; `script` is
// its last argument, which "-e /bin/sh SCRIPT" asks it to run.
const std::pair<const char *, const char *> behaviours[] = {
    { "exits-1", "exit 1" },
    { "exits-230", "echo 'failed to connect to wayland' >&2; exit 230" },
    // A launcher whose terminal server fails: it exits well and nothing runs.
    { "exits-0", "exit 0" },
    { "runs", "exec /bin/sh \"$script\"" },
    // A launcher that hands the window to a server, which runs the script a little later.
    { "runs-after-a-second", "(sleep 1; exec /bin/sh \"$script\") </dev/null >/dev/null 2>&1 &" },
    { "keeps-running", "trap 'echo ended >> \"$log\"; exit 143' TERM; sleep 60 & wait" },
};

QString shellQuotedForTest(const QString &text) { return "'" + QString(text).replace("'", "'\\''") + "'"; }

// Terminals are stand-ins on a PATH of their own, so that none of the machine's terminals opens.
// The script marks its run in the records.
class TerminalLauncherTest : public ::testing::Test {
protected:
    TerminalLauncherTest()
    {
        for (const auto &[name, body] : behaviours) {
            standIns.write(name, "#!/bin/sh\nlog=" + shellQuotedForTest(records.filePath("log")).toUtf8()
                                     + "\nfor script; do :; done\nprintf '%s' \"${0##*/}\" >> \"$log\"\n"
                                       "printf ' [%s]' \"$@\" >> \"$log\"\nprintf '\\n' >> \"$log\"\n"
                                     + body + "\n",
                           0755);
        }
        // What the script and the stand-ins run besides the shell's own commands.
        for (const char *tool : { "rm", "sleep" })
            QFile::link(QStandardPaths::findExecutable(tool), tools.filePath(tool));
    }

    // Installs the stand-in that acts as `behaviour` under the terminal's name.
    void install(const QString &name, const QString &behaviour) const
    {
        ASSERT_TRUE(QFile::link(standIns.filePath(behaviour), terminals.filePath(name)));
    }

    [[nodiscard]] TerminalLauncher launcher(std::initializer_list<std::pair<QString, QString>> variables) const
    {
        QProcessEnvironment environment;
        environment.insert("PATH", terminals.path() + ":" + tools.path());
        for (const auto &[name, value] : variables)
            environment.insert(name, value);
        return TerminalLauncher(environment, scriptWait);
    }

    // A script as the actuator writes them: it claims itself first.
    [[nodiscard]] QString writeScript() const
    {
        return runtime.write("ssh-connect-0C1D.command",
                             "#!/bin/sh\n" + TerminalLaunchHandling::claimCommand().toUtf8() + "\nprintf ran > "
                                 + shellQuotedForTest(records.filePath("ran")).toUtf8() + "\n",
                             0700);
    }

    // The error the launch ended with; none when a terminal runs the script.
    std::optional<SSHHostRemoteActionError> open(TerminalLauncher &terminal, const QString &script) const
    {
        return test::errorOf<SSHHostRemoteActionError>([&] { test::awaitTask(terminal.openCommandScript(script)); });
    }

    [[nodiscard]] bool scriptRan() const
    {
        return QTest::qWaitFor([&] { return records.exists("ran"); }, 30000);
    }
    [[nodiscard]] QStringList log() const
    {
        return records.exists("log") ? QString::fromUtf8(records.read("log")).split('\n', Qt::SkipEmptyParts)
                                     : QStringList();
    }
    [[nodiscard]] QStringList leftInRuntimeFolder() const
    {
        return QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    // Long enough for "runs-after-a-second" on a busy machine.
    static constexpr std::chrono::milliseconds scriptWait = 3s;

    TempWorkspace standIns;
    TempWorkspace terminals;
    TempWorkspace tools;
    TempWorkspace runtime;
    TempWorkspace records;
};

} // namespace

TEST_F(TerminalLauncherTest, ALaunchCountsOnlyOnceTheTerminalRunsTheScript)
{
    struct Case {
        const char *behaviour;
        std::optional<QString> failure; // after "Unable to open …"; none when the script runs
    };
    const Case cases[] = {
        { "exits-1", "exits-1 exited with status 1." },
        { "exits-0", "exits-0 exited without running the script." },
        { "runs", std::nullopt },
        { "runs-after-a-second", std::nullopt },
        { "keeps-running", "keeps-running did not run the script within 3 seconds." },
        { "missing", "missing is not installed." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.behaviour);
        QFile::remove(records.filePath("ran"));
        if (QString(c.behaviour) != "missing")
            install(c.behaviour, c.behaviour);
        TerminalLauncher terminal = launcher({ { "VELMORA_TERMINAL", c.behaviour }, { "TERMINAL", "exits-1" } });
        const QString script = writeScript();

        const std::optional<SSHHostRemoteActionError> error = open(terminal, script);
        if (!c.failure) {
            EXPECT_FALSE(error.has_value()) << error->description().toStdString();
            EXPECT_TRUE(scriptRan());
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::terminalLaunchFailed);
        EXPECT_EQ(error->description(), cannotOpen + " " + *c.failure);
        EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
        EXPECT_FALSE(records.exists("ran"));
    }
    // The terminal that never ran the script was asked to end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("ended"); }, 30000)) << log().join("\n").toStdString();
}

TEST_F(TerminalLauncherTest, TheUsualTerminalsAreTriedInOrderUntilOneRunsTheScript)
{
    install("x-terminal-emulator", "exits-230");
    install("konsole", "exits-1");
    install("xterm", "runs-after-a-second");
    TerminalLauncher terminal = launcher({ { "TERMINAL", "foot --app-id velmora" } });
    const QString script = writeScript();

    EXPECT_FALSE(open(terminal, script).has_value());
    EXPECT_TRUE(scriptRan());
    EXPECT_EQ(log(), (QStringList { "x-terminal-emulator [-e] [/bin/sh] [" + script + "]",
                                    "konsole [-e] [/bin/sh] [" + script + "]", "xterm [-e] [/bin/sh] [" + script + "]" }));

    QFile::remove(terminals.filePath("xterm"));
    install("gnome-terminal", "exits-230");
    QFile::remove(records.filePath("ran"));
    const std::optional<SSHHostRemoteActionError> error = open(terminal, writeScript());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description(),
              cannotOpen
                  + " x-terminal-emulator exited with status 230. gnome-terminal exited with status 230. konsole exited "
                    "with status 1. foot, xfce4-terminal and xterm are not installed.");
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty());
    EXPECT_FALSE(records.exists("ran"));
}

TEST_F(TerminalLauncherTest, AChosenTerminalCommandIsTheOnlyOneTried)
{
    install("x-terminal-emulator", "runs");
    const QString script = runtime.filePath("ssh-connect-0C1D.command");
    struct Case {
        QString command;
        QString logged;
    };
    const Case cases[] = {
        { "alacritty --title \"Velmora SSH\" -e /bin/sh {}",
          "alacritty [--title] [Velmora SSH] [-e] [/bin/sh] [" + script + "]" },
        { "kitty {} {}", "kitty [" + script + "] [" + script + "]" },
        { "xterm -e", "xterm [-e] [/bin/sh] [" + script + "]" },
        { "foot x{} {}x", "foot [x{}] [{}x] [/bin/sh] [" + script + "]" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        QFile::remove(records.filePath("log"));
        const QString name = c.command.section(' ', 0, 0);
        install(name, "runs");
        TerminalLauncher terminal = launcher({ { "VELMORA_TERMINAL", c.command } });
        EXPECT_FALSE(open(terminal, writeScript()).has_value());
        EXPECT_EQ(log(), QStringList { c.logged });
        QFile::remove(terminals.filePath(name));
    }
}
