#pragma once

#include <QCoroTask>
#include <QString>

namespace velmora {

// Opens a new terminal window that runs a command script. Main thread.
//
// A started terminal is not yet a running script: a terminal that cannot reach the display exits
// at once, and a launcher that hands the window to a server exits before the server has run
// anything. So the script tells: its first command is claimCommand(), which removes the script's
// own file and ends the script when the file is gone already. A launcher that gives up removes the
// file itself first, so that a terminal that comes late runs nothing; of the two removals exactly
// one succeeds, and that one decides.
class TerminalLaunchHandling {
public:
    virtual ~TerminalLaunchHandling() = default;

    [[nodiscard]] static QString claimCommand() { return QStringLiteral("rm \"$0\" 2>/dev/null || exit"); }

    // Resolves once a terminal runs the script; how the session goes is only shown in that window.
    // Throws SSHHostRemoteActionError::terminalLaunchFailed, naming what was tried, when no
    // terminal ran it; the script's file is gone then.
    [[nodiscard]] virtual QCoro::Task<void> openCommandScript(QString scriptPath) = 0;
};

} // namespace velmora
