#include "TerminalLauncher.h"

#include <QProcess>

namespace velmora {

namespace {

const QString placeholder = QStringLiteral("{}");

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

} // namespace

TerminalLauncher::TerminalLauncher(QProcessEnvironment environment, ProcessStarter start)
    : environment_(std::move(environment))
    , start_(std::move(start))
{
}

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

bool TerminalLauncher::openCommandScript(const QString &scriptPath)
{
    for (const QStringList &command : candidates(scriptPath)) {
        if (start_(command.first(), command.mid(1)))
            return true;
    }
    return false;
}

bool TerminalLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace velmora
