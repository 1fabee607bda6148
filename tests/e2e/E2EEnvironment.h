#pragma once

#include "XDisplayHarness.h"

#include <QString>

#include <optional>

namespace velmora::test {

// What every end-to-end test shares: the display server the program runs on, and a session bus
// with a throw-away keyring, both of this test program's own.
class E2EEnvironment {
public:
    // Before the QApplication is made: the display becomes this process's.
    static void startDisplay();
    // After it: the bus becomes the session bus of this process and its children.
    static void startSessionBus();
    // Before the QApplication goes: the bus, and the display's input.
    static void stopSessionBus();
    // After it.
    static void stopDisplay();

    // Absent when the display could not start.
    [[nodiscard]] static XDisplayHarness *display();
    // What this machine lacks for a desktop session: a display, a session bus and keyring.
    [[nodiscard]] static std::optional<QString> desktopUnavailableReason();
    // What it lacks for the tests that also deploy: the above, root and sshd.
    [[nodiscard]] static std::optional<QString> unavailableReason();
};

} // namespace velmora::test
