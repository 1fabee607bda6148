/*
 * Keeps the shared display harness, the private session bus and the first reason either could not
 * start in function-local statics, so every static E2EEnvironment method sees one state for the
 * whole test program. startDisplay records a reason or installs the display. startSessionBus does
 * nothing once a reason is set, so a failed display also leaves no bus. The stops undo the starts
 * in reverse order. desktopUnavailableReason reports the reason recorded first, and
 * unavailableReason asks the sshd harness only when the desktop is complete.
 */
#include "E2EEnvironment.h"

#include "PrivateSessionBus.h"
#include "SshdHarness.h"

#include <memory>

namespace velmora::test {

namespace {

std::unique_ptr<XDisplayHarness> &displayHarness()
{
    static std::unique_ptr<XDisplayHarness> harness;
    return harness;
}

std::unique_ptr<PrivateSessionBus> &sessionBus()
{
    static std::unique_ptr<PrivateSessionBus> bus;
    return bus;
}

QString &missing()
{
    static QString reason;
    return reason;
}

} // namespace

void E2EEnvironment::startDisplay()
{
    if (const auto reason = XDisplayHarness::unavailableReason()) {
        missing() = *reason;
    } else {
        auto harness = std::make_unique<XDisplayHarness>();
        // An empty failure() is taken as a started display; only then does it become the process's
        // display and get kept.
        if (harness->failure().isEmpty()) {
            harness->becomeProcessDisplay();
            displayHarness() = std::move(harness);
            return;
        }
        missing() = harness->failure();
    }
    // The tests skip; the program still needs a platform to list and skip them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void E2EEnvironment::startSessionBus()
{
    // Only the first reason is kept, so a missing display is what the tests report, not a bus that
    // was never tried.
    if (!missing().isEmpty())
        return;
    auto bus = std::make_unique<PrivateSessionBus>();
    if (!bus->unavailableReason().isEmpty()) {
        missing() = bus->unavailableReason();
        return;
    }
    bus->becomeProcessSessionBus();
    // A keyring failure is recorded as the reason, yet the bus is still kept, so stopSessionBus
    // ends it as well.
    if (const QString failure = bus->startKeyring(); !failure.isEmpty())
        missing() = failure;
    sessionBus() = std::move(bus);
}

void E2EEnvironment::stopSessionBus()
{
    // The display's input is closed while the bus still exists; the bus is then destroyed.
    if (displayHarness())
        displayHarness()->closeInput();
    sessionBus().reset();
}

void E2EEnvironment::stopDisplay() { displayHarness().reset(); }

XDisplayHarness *E2EEnvironment::display() { return displayHarness().get(); }

std::optional<QString> E2EEnvironment::desktopUnavailableReason()
{
    if (!missing().isEmpty())
        return missing();
    return std::nullopt;
}

std::optional<QString> E2EEnvironment::unavailableReason()
{
    // The sshd check is reached only when display, bus and keyring are all present.
    if (const auto reason = desktopUnavailableReason())
        return reason;
    return SshdHarness::unavailableReason();
}

} // namespace velmora::test
