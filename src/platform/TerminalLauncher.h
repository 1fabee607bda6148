#pragma once

#include "remote/TerminalLaunchHandling.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

namespace velmora {

// Runs a command script in a new terminal emulator window. With $VELMORA_TERMINAL set, that
// command is the only one tried (words split as QProcess::splitCommand does, double quotes
// grouping): each "{}" word stands for the script, and without one
// "/bin/sh <script>" is added at the end. Otherwise the first of these that starts wins:
// $TERMINAL -e, x-terminal-emulator -e, gnome-terminal --, konsole -e, xfce4-terminal -x, xterm -e,
// each followed by "/bin/sh <script>", so that a runtime folder mounted noexec does not matter.
class TerminalLauncher final : public TerminalLaunchHandling {
public:
    // Starts a program detached from this one; true when it started.
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit TerminalLauncher(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                              ProcessStarter start = startDetached);

    [[nodiscard]] bool openCommandScript(const QString &scriptPath) override;

    // Standard input from the null device, so that nothing waits on ours.
    static bool startDetached(const QString &program, const QStringList &arguments);

private:
    [[nodiscard]] QList<QStringList> candidates(const QString &scriptPath) const;

    QProcessEnvironment environment_;
    ProcessStarter start_;
};

} // namespace velmora
