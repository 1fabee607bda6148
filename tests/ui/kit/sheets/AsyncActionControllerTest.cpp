/*
 * Tests AsyncActionController, which turns busy as soon as run is called and starts the operation
 * on a later event-loop turn. Each operation here is a coroutine waiting on a Gate that the test
 * resolves or fails, so the test decides exactly when each run settles. A success keeps the
 * controller busy and calls the success callback. A failure clears busy, sets errorMessage from
 * the AppError description or the standard exception text, and calls the failure callback. Runs
 * that were cancelled or replaced, or whose controller was destroyed, end without calling
 * anything.
 */
#include "kit/sheets/AsyncActionController.h"

#include "common/AppError.h"

#include "Gate.h"
#include "QtPrinters.h"
#include "WidgetHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace velmora;
using velmora::test::Gate;

namespace {

// An AppError with a fixed description, so a test can check that a product error's text reaches
// errorMessage unchanged.
class KeyBusyError : public AppError {
public:
    [[nodiscard]] QString description() const override { return QStringLiteral("The key is in use."); }
};

// Wraps a gate in a task, so the operation stays pending until the test settles that gate, and
// then settles the same way the gate did.
QCoro::Task<void> awaitGate(Gate<void> gate) { co_await gate; }

// A controller whose runs wait on gates the test settles, and that counts its callbacks.
struct ControllerProbe {
    // Held by pointer so a test can destroy the controller while a run is still pending.
    std::unique_ptr<AsyncActionController> controller = std::make_unique<AsyncActionController>();
    // Holds one gate per run, at the index run() returns. Each run waits on a copy of its stored
    // gate, and settling gates[index] settles that run.
    std::deque<Gate<void>> gates;
    // Counts the operations that have actually begun; run() waits on this to know that the
    // deferred start has happened.
    int started = 0;
    int successes = 0;
    int failures = 0;

    // Runs a new operation and lets it start; returns the index of its gate.
    std::size_t run()
    {
        // The new gate's index is the number of earlier runs, so the first run gets 0 and the
        // second gets 1.
        gates.emplace_back();
        const std::size_t index = gates.size() - 1;
        controller->run(
            [this, gate = gates.back()] {
                ++started;
                return awaitGate(gate);
            },
            [this] { ++successes; }, [this](const std::exception_ptr &) { ++failures; });
        // The start is deferred, so the event loop is pumped until started catches up. For the
        // second run, index 1 makes the loop wait for started == 2.
        const int expected = int(index) + 1;
        EXPECT_TRUE(WidgetHarness::waitUntil([&] { return started == expected; }));
        return index;
    }
};

} // namespace

// Checks what a call to run does at once (busy, one signal, no error signal) against what waits
// for the next turn (the operation itself).
TEST(AsyncActionController, StartsTheOperationOnTheNextTurnAfterTurningBusy)
{
    AsyncActionController controller;
    QSignalSpy busy(&controller, &AsyncActionController::isPerformingChanged);
    QSignalSpy error(&controller, &AsyncActionController::errorMessageChanged);
    Gate<void> gate;
    bool started = false;
    controller.run([&started, gate] {
        started = true;
        return awaitGate(gate);
    });
    EXPECT_TRUE(controller.isPerforming());
    EXPECT_EQ(busy.count(), 1);
    EXPECT_EQ(error.count(), 0) << "the error was already absent";
    EXPECT_FALSE(started) << "the operation ran inside the click";
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return started; }));
    gate.resolve();
    EXPECT_TRUE(controller.isPerforming()) << "stays busy after a success; the sheet closes";
    // Still one signal: the success did not toggle busy off and back on.
    EXPECT_EQ(busy.count(), 1);
}

TEST(AsyncActionController, EndsEachRunAsItsOperationSettledUnlessTheRunWasCancelledOrReplaced)
{
    // The expected state after a script: busy flag, error text (nullopt when none), and how many
    // times each callback fired.
    struct Outcome {
        bool performing;
        std::optional<QString> error;
        int successes;
        int failures;
    };
    struct Case {
        const char *name;
        std::function<void(ControllerProbe &)> script;
        Outcome outcome;
    };
    const auto succeed = [](Gate<void> &gate) { gate.resolve(); };
    const auto failApp = [](Gate<void> &gate) { gate.fail(KeyBusyError()); };
    const auto failStd = [](Gate<void> &gate) { gate.fail(std::runtime_error("connection reset")); };

    // Cancelled or replaced runs keep the controller busy and call nothing, whichever way they
    // settle. Only the newest uncancelled run reports. For example, in "the second failing after
    // the first" only the second run's KeyBusyError counts, giving one failure. In "a new run
    // pending", a new run after a failure clears the error and turns busy again, while the earlier
    // failure stays counted.
    const Case cases[] = {
        { "success",
          [&](ControllerProbe &p) { succeed(p.gates[p.run()]); },
          { true, std::nullopt, 1, 0 } },
        { "product error",
          [&](ControllerProbe &p) { failApp(p.gates[p.run()]); },
          { false, QStringLiteral("The key is in use."), 0, 1 } },
        { "standard error",
          [&](ControllerProbe &p) { failStd(p.gates[p.run()]); },
          { false, QStringLiteral("connection reset"), 0, 1 } },
        { "cancelled, then success",
          [&](ControllerProbe &p) {
              const auto run = p.run();
              p.controller->cancel();
              succeed(p.gates[run]);
          },
          { true, std::nullopt, 0, 0 } },
        { "cancelled, then failure",
          [&](ControllerProbe &p) {
              const auto run = p.run();
              p.controller->cancel();
              failApp(p.gates[run]);
          },
          { true, std::nullopt, 0, 0 } },
        { "replaced, the first succeeding",
          [&](ControllerProbe &p) {
              const auto first = p.run();
              p.run();
              succeed(p.gates[first]);
          },
          { true, std::nullopt, 0, 0 } },
        { "replaced, the first failing",
          [&](ControllerProbe &p) {
              const auto first = p.run();
              p.run();
              failStd(p.gates[first]);
          },
          { true, std::nullopt, 0, 0 } },
        { "replaced, the second failing after the first",
          [&](ControllerProbe &p) {
              const auto first = p.run();
              const auto second = p.run();
              failStd(p.gates[first]);
              failApp(p.gates[second]);
          },
          { false, QStringLiteral("The key is in use."), 0, 1 } },
        { "failure, then a new run pending",
          [&](ControllerProbe &p) {
              failApp(p.gates[p.run()]);
              p.run();
          },
          { true, std::nullopt, 0, 1 } },
    };
    // Each case gets a fresh probe. After the checks, any gate still pending is resolved so no run
    // is left waiting when the probe is destroyed.
    for (const auto &c : cases) {
        ControllerProbe probe;
        c.script(probe);
        EXPECT_EQ(probe.controller->isPerforming(), c.outcome.performing) << c.name;
        EXPECT_EQ(probe.controller->errorMessage(), c.outcome.error) << c.name;
        EXPECT_EQ(probe.successes, c.outcome.successes) << c.name;
        EXPECT_EQ(probe.failures, c.outcome.failures) << c.name;
        for (auto &gate : probe.gates) {
            if (gate.isPending())
                gate.resolve();
        }
    }
}

TEST(AsyncActionController, ARunWhoseControllerIsGoneCallsNothing)
{
    ControllerProbe probe;
    const auto run = probe.run();
    // The controller is destroyed while the run is still waiting. The later failure must not reach
    // the probe's counters, even though the probe is still alive.
    probe.controller.reset();
    probe.gates[run].fail(KeyBusyError());
    EXPECT_EQ(probe.successes + probe.failures, 0);

    // Gone before the next turn: the operation never starts.
    ControllerProbe early;
    early.controller->run([&early] {
        ++early.started;
        return awaitGate(Gate<void>());
    });
    early.controller.reset();
    // Delivers the deferred start that was queued before the reset. The operation must not run, so
    // its gate is never awaited.
    QCoreApplication::processEvents();
    EXPECT_EQ(early.started, 0);
}

TEST(AsyncActionController, CancelOnAnIdleOrSettledControllerChangesNothing)
{
    AsyncActionController idle;
    QSignalSpy idleBusy(&idle, &AsyncActionController::isPerformingChanged);
    QSignalSpy idleError(&idle, &AsyncActionController::errorMessageChanged);
    idle.cancel();
    EXPECT_FALSE(idle.isPerforming());
    EXPECT_EQ(idleBusy.count() + idleError.count(), 0);

    ControllerProbe failed;
    const auto run = failed.run();
    failed.gates[run].fail(KeyBusyError());
    // The spies are attached only after the failure, so they count only the signals that cancel
    // itself emits.
    QSignalSpy busy(failed.controller.get(), &AsyncActionController::isPerformingChanged);
    QSignalSpy error(failed.controller.get(), &AsyncActionController::errorMessageChanged);
    failed.controller->cancel();
    // Cancelling after a failure keeps the failure's message.
    EXPECT_EQ(failed.controller->errorMessage(), QStringLiteral("The key is in use."));
    EXPECT_EQ(busy.count() + error.count(), 0);
}
