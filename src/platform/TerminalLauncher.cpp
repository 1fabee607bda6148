/*
 * Opens a command script in the first terminal emulator that gets it running. The candidate
 * commands come from $VELMORA_TERMINAL, or from $TERMINAL followed by a fixed list. Each try
 * starts one terminal and wakes on changes to the script's folder, on the shared Wakeup, or on a
 * deadline, and counts as success once the script file no longer exists. If every try fails,
 * unlinking the script settles a late start. Otherwise the collected reasons are thrown as one
 * terminal-launch error.
 */
#include "TerminalLauncher.h"

#include "DesktopProgram.h"
#include "common/AppError.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace velmora {

namespace {

const QString placeholder = QStringLiteral("{}");

// For example, ["xterm","-e"] becomes ["xterm","-e","/bin/sh",path], while ["foot","{}"] becomes
// ["foot",path], with every "{}" word replaced.
QStringList withScript(QStringList command, const QString &scriptPath)
{
    if (!command.contains(placeholder))
        return command + QStringList { QStringLiteral("/bin/sh"), scriptPath };
    for (QString &argument : command) {
        if (argument == placeholder)
            argument = scriptPath;
    }
    return command;
}

// For example, 5000 ms gives "5" and 2500 ms gives "2.5".
QString seconds(std::chrono::milliseconds duration) { return QString::number(double(duration.count()) / 1000.0); }

// How one try ended.
struct Try {
    enum class Outcome { scriptRuns, notFound, failed };
    Outcome outcome;
    QString failure; // for `failed`: what the terminal did, as a sentence's end
};

// Starts one terminal and waits, without blocking the thread, until the script has claimed itself,
// the terminal has exited with a failure, or the wait is over.
QCoro::Task<Try> tryTerminal(QStringList command, QProcessEnvironment environment, QString scriptPath,
                             std::chrono::milliseconds wait)
{
    // The first word is looked up on the environment's PATH. A miss is reported separately, with
    // no failure sentence.
    const std::optional<QString> executable = DesktopProgram::findExecutable(command.first(), environment);
    if (!executable)
        co_return Try { Try::Outcome::notFound, {} };

    Wakeup wakeup;
    // The script's folder is watched before the terminal starts, so that no removal is missed.
    QFileSystemWatcher folder { QStringList { QFileInfo(scriptPath).absolutePath() } };
    QObject::connect(&folder, &QFileSystemWatcher::directoryChanged, &wakeup, &Wakeup::wake);
    std::optional<DesktopProgram> terminal;
    try {
        terminal.emplace(*executable, command.mid(1), environment, wakeup);
    } catch (const AppError &error) {
        co_return Try { Try::Outcome::failed, QStringLiteral("could not be started (") + error.description() + ")" };
    }
    // The deadline starts only after the terminal has started, so the wait counts from launch.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &wakeup, &Wakeup::wake);
    deadline.start(wait);

    // Every condition is checked again after each wake, so a wake from an unrelated folder change
    // just loops. The script's absence is checked first, so a terminal that ran the script and
    // then exited with a failure still counts as success.
    for (;;) {
        if (!QFileInfo::exists(scriptPath))
            co_return Try { Try::Outcome::scriptRuns, {} };
        const std::optional<int> status = terminal->exitStatus();
        if (status && *status != 0)
            co_return Try { Try::Outcome::failed, QStringLiteral("exited with status ") + QString::number(*status) };
        // When the deadline has passed, a terminal that exited with status 0 (one that handed off
        // to a server) fails, while one still running is terminated.
        if (!deadline.isActive()) {
            if (status)
                co_return Try { Try::Outcome::failed, QStringLiteral("exited without running the script") };
            // Left alone, it might still open a window that shows only an error.
            terminal->terminate();
            co_return Try { Try::Outcome::failed,
                            QStringLiteral("did not run the script within ") + seconds(wait) + " seconds" };
        }
        co_await wakeup.next();
    }
}

// "konsole, xfce4-terminal and xterm"
QString listed(const QStringList &names)
{
    // No names give an empty string and one name gives itself. For example, ["a","b","c"] gives
    // "a, b and c".
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

QCoro::Task<void> openInFirstTerminal(QList<QStringList> candidates, QProcessEnvironment environment,
                                      QString scriptPath, std::chrono::milliseconds wait)
{
    QStringList failures;
    QStringList notFound;
    // Terminals are tried one after another. Each try waits to finish before the next one starts.
    for (const QStringList &command : candidates) {
        const Try attempt = co_await tryTerminal(command, environment, scriptPath, wait);
        switch (attempt.outcome) {
        case Try::Outcome::scriptRuns:
            co_return;
        case Try::Outcome::notFound:
            notFound << command.first();
            break;
        case Try::Outcome::failed:
            failures << command.first() + QLatin1Char(' ') + attempt.failure + QLatin1Char('.');
            break;
        }
    }
    // Removing the script decides the race with a terminal that starts it only now: when the
    // script removed itself first, it runs.
    if (::unlink(QFile::encodeName(scriptPath).constData()) != 0 && errno == ENOENT)
        co_return;
    // This is reached when unlink removed the script or failed for a reason other than it being
    // gone. For example, "konsole exited with status 1. gnome-terminal and xterm are not
    // installed."
    if (!notFound.isEmpty())
        failures << listed(notFound) + (notFound.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
                + QStringLiteral(" not installed.");
    // The exception propagates to whoever awaits openCommandScript.
    throw SSHHostRemoteActionError::terminalLaunchFailed(failures.join(QLatin1Char(' ')));
}

} // namespace

TerminalLauncher::TerminalLauncher(QProcessEnvironment environment, std::chrono::milliseconds scriptWait)
    : environment_(std::move(environment))
    , scriptWait_(scriptWait)
{
}

// An unset or empty $VELMORA_TERMINAL splits to an empty list, which falls through to the
// defaults. $TERMINAL, when set, is split and gets "-e" appended before the script is added.
QList<QStringList> TerminalLauncher::candidates(const QString &scriptPath) const
{
    const QStringList chosen = QProcess::splitCommand(environment_.value(QStringLiteral("VELMORA_TERMINAL")));
    if (!chosen.isEmpty())
        return { withScript(chosen, scriptPath) };

    QList<QStringList> commands;
    const QStringList preferred = QProcess::splitCommand(environment_.value(QStringLiteral("TERMINAL")));
    if (!preferred.isEmpty())
        commands.append(preferred + QStringList { QStringLiteral("-e") });
    commands += QList<QStringList> {
        { QStringLiteral("x-terminal-emulator"), QStringLiteral("-e") },
        { QStringLiteral("gnome-terminal"), QStringLiteral("--") },
        { QStringLiteral("konsole"), QStringLiteral("-e") },
        { QStringLiteral("xfce4-terminal"), QStringLiteral("-x") },
        { QStringLiteral("xterm"), QStringLiteral("-e") },
    };
    for (QStringList &command : commands)
        command = withScript(command, scriptPath);
    return commands;
}

// The candidates are built now, and the environment, path and wait are passed by value, so the
// coroutine does not depend on this object.
QCoro::Task<void> TerminalLauncher::openCommandScript(QString scriptPath)
{
    QList<QStringList> commands = candidates(scriptPath);
    return openInFirstTerminal(std::move(commands), environment_, std::move(scriptPath), scriptWait_);
}

} // namespace velmora
