#pragma once

#include <QString>

namespace velmora {

// Opens a new terminal window that runs a command script. Main thread.
class TerminalLaunchHandling {
public:
    virtual ~TerminalLaunchHandling() = default;

    // True when a terminal was started for the script; whether the script then runs well is only
    // shown in that window.
    [[nodiscard]] virtual bool openCommandScript(const QString &scriptPath) = 0;
};

} // namespace velmora
