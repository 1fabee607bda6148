#include "TerminalLauncher.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QString script = QStringLiteral("/run/user/1000/ssh-connect-0C1D.command");

struct Attempts {
    QList<QStringList> commands;
    // Only this program starts; empty means none does.
    QString startingProgram;

    [[nodiscard]] TerminalLauncher::ProcessStarter starter()
    {
        return [this](const QString &program, const QStringList &arguments) {
            commands.append(QStringList { program } + arguments);
            return program == startingProgram;
        };
    }
};

QProcessEnvironment environmentWith(std::initializer_list<std::pair<QString, QString>> variables)
{
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    return environment;
}

} // namespace

TEST(TerminalLauncher, TriesTheUsualTerminalsInOrderUntilOneStarts)
{
    const QList<QStringList> everyCandidate {
        { "x-terminal-emulator", "-e", "/bin/sh", script }, { "gnome-terminal", "--", "/bin/sh", script },
        { "konsole", "-e", "/bin/sh", script },             { "xfce4-terminal", "-x", "/bin/sh", script },
        { "xterm", "-e", "/bin/sh", script },
    };

    Attempts none;
    TerminalLauncher nothingInstalled(environmentWith({}), none.starter());
    EXPECT_FALSE(nothingInstalled.openCommandScript(script));
    EXPECT_EQ(none.commands, everyCandidate);

    Attempts konsole { {}, "konsole" };
    TerminalLauncher withKonsole(environmentWith({ { "TERMINAL", "" } }), konsole.starter());
    EXPECT_TRUE(withKonsole.openCommandScript(script));
    EXPECT_EQ(konsole.commands, everyCandidate.mid(0, 3));

    Attempts preferred { {}, "foot" };
    TerminalLauncher withPreferred(environmentWith({ { "TERMINAL", "foot" } }), preferred.starter());
    EXPECT_TRUE(withPreferred.openCommandScript(script));
    EXPECT_EQ(preferred.commands, (QList<QStringList> { { "foot", "-e", "/bin/sh", script } }));

    Attempts preferredMissing;
    TerminalLauncher withMissingPreferred(environmentWith({ { "TERMINAL", "foot" } }), preferredMissing.starter());
    EXPECT_FALSE(withMissingPreferred.openCommandScript(script));
    EXPECT_EQ(preferredMissing.commands, (QList<QStringList> { { "foot", "-e", "/bin/sh", script } } + everyCandidate));
}

TEST(TerminalLauncher, AChosenTerminalCommandIsTheOnlyOneTried)
{
    struct Case {
        QString command;
        QStringList expected;
    };
    const Case cases[] = {
        { "alacritty --title \"Velmora SSH\" -e /bin/sh {}", { "alacritty", "--title", "Velmora SSH", "-e", "/bin/sh", script } },
        { "kitty {} {}", { "kitty", script, script } },
        { "xterm -e", { "xterm", "-e", "/bin/sh", script } },
        { "foot x{} {}x", { "foot", "x{}", "{}x", "/bin/sh", script } },
    };
    for (const Case &c : cases) {
        Attempts attempts;
        TerminalLauncher launcher(environmentWith({ { "VELMORA_TERMINAL", c.command }, { "TERMINAL", "foot" } }),
                                  attempts.starter());
        EXPECT_FALSE(launcher.openCommandScript(script));
        EXPECT_EQ(attempts.commands, (QList<QStringList> { c.expected })) << c.command.toStdString();
    }
}

TEST(TerminalLauncher, StartsRealProgramsDetachedAndReportsAMissingOne)
{
    EXPECT_TRUE(TerminalLauncher::startDetached("/bin/true", {}));
    EXPECT_FALSE(TerminalLauncher::startDetached("/nonexistent/terminal", { "-e", "/bin/sh", script }));
    EXPECT_FALSE(TerminalLauncher::startDetached("velmora-no-such-terminal", {}));
}
