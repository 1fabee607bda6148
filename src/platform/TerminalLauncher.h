#pragma once

#include "remote/TerminalLaunchHandling.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>

namespace velmora {

// Runs a command script in a new terminal emulator window. With $VELMORA_TERMINAL set, that
// command is the only one tried (words split as QProcess::splitCommand does, double quotes
// grouping): each "{}" word stands for the script, and without one
// "/bin/sh <script>" is added at the end. Otherwise these are tried in turn: $TERMINAL -e,
// x-terminal-emulator -e, gnome-terminal --, konsole -e, xfce4-terminal -x, xterm -e, each followed
// by "/bin/sh <script>", so that a runtime folder mounted noexec does not matter.
//
// A try succeeds once the script has claimed itself (see TerminalLaunchHandling). It fails when
// the terminal is not installed or cannot be started, exits with a failure before that, or does
// not get the script running within `scriptWait`; a terminal that exits successfully at once (one
// that hands the window to a server) gets the rest of that time. A terminal still running at the
// end of its time is asked to end. Terminals run in sessions of their own and stay open when this
// program quits.
class TerminalLauncher final : public TerminalLaunchHandling {
public:
    static constexpr std::chrono::milliseconds defaultScriptWait { std::chrono::seconds(5) };

    // Terminals are found on the environment's PATH and started with the environment.
    explicit TerminalLauncher(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                              std::chrono::milliseconds scriptWait = defaultScriptWait);

    // What this object holds is copied at the call; it may go away while the launch waits.
    [[nodiscard]] QCoro::Task<void> openCommandScript(QString scriptPath) override;

private:
    [[nodiscard]] QList<QStringList> candidates(const QString &scriptPath) const;

    QProcessEnvironment environment_;
    std::chrono::milliseconds scriptWait_;
};

} // namespace velmora
