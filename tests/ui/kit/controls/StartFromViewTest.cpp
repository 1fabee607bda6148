/*
 * Tests startFromView, which runs an asynchronous operation for a view on a later event-loop turn
 * and turns a failure nobody reported into a danger notice on the AppModel. Operations are QCoro
 * tasks held open by Gate objects, so each test decides when and how an operation settles. tracked
 * wraps a task so a shared flag is set when it ends, by success or by exception. StartFromViewTest
 * seeds the model with one key and selects it, so deleteSelectedKey has a target.
 */
#include "kit/controls/StartFromView.h"

#include "Gate.h"
#include "ModelTest.h"
#include "QtPrinters.h"
#include "WidgetHarness.h"
#include "remote/SSHHostRemoteActionError.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace velmora;
using velmora::test::Gate;
using velmora::test::ServiceFailure;

namespace {

// Finishes when the gate is resolved and throws when it is failed.
QCoro::Task<void> awaitGate(Gate<void> gate) { co_await gate; }

// The operation, telling when it has ended however it ends.
QCoro::Task<void> tracked(QCoro::Task<void> operation, std::shared_ptr<bool> ended)
{
    // The flag is set before rethrowing, so a waiter sees the end even on failure, while the
    // exception still propagates to startFromView.
    try {
        co_await std::move(operation);
    } catch (...) {
        *ended = true;
        throw;
    }
    *ended = true;
}

SSHKeyItem keyNamed(const QString &name)
{
    SSHKeyItem key;
    // id and filePath share one path, which SetUp later selects as /w/id_ed25519.
    key.id = key.filePath = QStringLiteral("/w/") + name;
    key.name = name;
    key.privateKeyPath = key.filePath;
    key.publicKeyPath = key.filePath + QStringLiteral(".pub");
    key.kind = SSHKeyKind::completePair;
    return key;
}

class StartFromViewTest : public test::ModelTest {
protected:
    void SetUp() override
    {
        model = &createModel({ keyNamed(QStringLiteral("id_ed25519")) });
        model->setSelectedKeyID(QStringLiteral("/w/id_ed25519"));
    }

    AppModel *model = nullptr;
};

} // namespace

TEST_F(StartFromViewTest, TurnsAFailureNobodyReportedIntoADangerNoticeAndLeavesReportedOnesAlone)
{
    // Each case seeds the model, builds the operation and settles the gate. notice is the expected
    // test::noticeOf text and keyError the expected key error line.
    struct Case {
        const char *name;
        std::function<void(AppModel &, test::FakeServices &)> prepare;
        std::function<QCoro::Task<void>(AppModel *, Gate<void>)> operation;
        std::function<void(Gate<void> &)> settle;
        QString notice;
        std::optional<QString> keyError;
    };
    // gated waits on the test's gate alone; none leaves the model and fakes as they are.
    const auto gated = [](AppModel *, Gate<void> gate) { return awaitGate(gate); };
    const auto none = [](AppModel &, test::FakeServices &) {};
    const Case cases[] = {
        { "product error", none, gated, [](Gate<void> &g) { g.fail(ServiceFailure("agent refused operation")); },
          QStringLiteral("danger: agent refused operation"), std::nullopt },
        { "standard error", none, gated, [](Gate<void> &g) { g.fail(std::runtime_error("connection reset")); },
          QStringLiteral("danger: connection reset"), std::nullopt },
        { "success", none, gated, [](Gate<void> &g) { g.resolve(); }, QString(), std::nullopt },
        { "refused in read-only mode, with the model's warning",
          [](AppModel &m, test::FakeServices &) { m.setReadOnlyModeEnabled(true); },
          [](AppModel *m, Gate<void>) { return m->deleteSelectedKey(); }, [](Gate<void> &g) { g.resolve(); },
          QStringLiteral("warning: Operation is unavailable."), std::nullopt },
        { "reported by the model's own notice, not a second one",
          [](AppModel &, test::FakeServices &f) { f.keyStorage->calls.deleteKey.failWith(ServiceFailure("busy")); },
          [](AppModel *m, Gate<void>) { return m->deleteSelectedKey(); }, [](Gate<void> &g) { g.resolve(); },
          QStringLiteral("danger: Unable to delete id_ed25519: busy"), std::nullopt },
    };
    for (const auto &c : cases) {
        // prepare runs before startFromView so read-only mode or a failing fake is in place when
        // the operation starts.
        c.prepare(*model, fakes);
        Gate<void> gate;
        auto ended = std::make_shared<bool>(false);
        bool started = false;
        QObject context;
        // gate and ended are captured by value so the lambda still holds them when it runs on a
        // later turn.
        startFromView(&context, model, [&, gate, ended] {
            started = true;
            return tracked(c.operation(model, gate), ended);
        });
        // started is still false right after the call, because the operation must begin on a later
        // event-loop turn.
        EXPECT_FALSE(started) << c.name << ": ran inside the click";
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return started; })) << c.name;
        c.settle(gate);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return *ended; })) << c.name;

        // A danger notice is expected only for failures the operation left unreported. The
        // read-only and delete cases expect the model's own text, not a second notice on top.
        EXPECT_EQ(test::noticeOf(*model), c.notice) << c.name;
        EXPECT_EQ(model->keyErrorMessage(), c.keyError) << c.name;
        // Resets the notification, read-only mode and the delete fake so the next case starts
        // clean.
        model->setNotification(std::nullopt);
        model->setReadOnlyModeEnabled(false);
        fakes.keyStorage->calls.deleteKey.answerLater();
    }
}

TEST_F(StartFromViewTest, NeverTouchesAViewThatIsGone)
{
    // Gone before the operation settles: the failure still becomes a notice.
    Gate<void> gate;
    bool started = false;
    auto view = std::make_unique<QWidget>();
    startFromView(view.get(), model, [&started, gate] {
        started = true;
        return awaitGate(gate);
    });
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return started; }));
    // The view is destroyed while the operation still waits. Failing the gate afterwards must
    // still set the model's notice without reaching the gone view.
    view.reset();
    gate.fail(ServiceFailure("agent refused operation"));
    EXPECT_EQ(test::noticeOf(*model), QStringLiteral("danger: agent refused operation"));

    // Gone before the next turn: nothing starts.
    bool startedLate = false;
    auto closing = std::make_unique<QWidget>();
    startFromView(closing.get(), model, [&startedLate] {
        startedLate = true;
        return awaitGate(Gate<void>());
    });
    // Destroying the view before the event loop turns means the operation never starts.
    closing.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(startedLate);
}

TEST_F(StartFromViewTest, AFailureIsShownWhateverElseAppearsWhileItsOperationWaits)
{
    // A Connect from a Host block whose terminal never runs the script: the failure comes only
    // after the launcher's wait, and other notices may appear meanwhile.
    const SSHConfigEntry web = test::configEntry(QStringLiteral("web"), 1);
    // The expected notice is "danger: " followed by the launcher error's description.
    const QString terminalFailure =
        QStringLiteral("danger: ") + SSHHostRemoteActionError::terminalLaunchFailed("xterm is not installed.").description();
    struct Case {
        const char *name;
        // Runs while the connection waits for its terminal.
        std::function<void(AppModel &, test::FakeServices &)> meanwhile;
        QString notice;
    };
    const Case cases[] = {
        { "nothing else", [](AppModel &, test::FakeServices &) {}, terminalFailure },
        { "Copy SSH Command's success notice",
          [&](AppModel &m, test::FakeServices &) { m.copySSHCommand(web); }, terminalFailure },
        { "a reachability warning",
          [](AppModel &m, test::FakeServices &) {
              m.showNotification(QStringLiteral("2 hosts could not be reached"), AppNotificationKind::warning);
          },
          terminalFailure },
        { "another operation's failure, which the model reported",
          [](AppModel &m, test::FakeServices &f) {
              f.keyStorage->calls.deleteKey.failWith(ServiceFailure("busy"));
              auto ended = std::make_shared<bool>(false);
              QObject context;
              // A second startFromView runs a failing delete to its end during the wait, leaving
              // the model's own failure notice in place.
              startFromView(&context, &m, [&m, ended] { return tracked(m.deleteSelectedKey(), ended); });
              ASSERT_TRUE(WidgetHarness::waitUntil([&] { return *ended; }));
              ASSERT_EQ(test::noticeOf(m), QStringLiteral("danger: Unable to delete id_ed25519: busy"));
          },
          terminalFailure },
    };
    for (const auto &c : cases) {
        // A fresh terminal gate per case holds the connection open until the test fails it.
        fakes.remoteActuator->terminalGate = Gate<void>();
        auto ended = std::make_shared<bool>(false);
        QObject context;
        startFromView(&context, model, [this, ended, web] {
            return tracked(model->connectInTerminal(SSHRemoteDestination::hostBlock(web)), ended);
        });
        // A recorded launch means the connection is now waiting on its terminal, so meanwhile runs
        // inside that wait.
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return !fakes.remoteActuator->launches.isEmpty(); })) << c.name;
        // Whatever notice this leaves, the later terminal failure must be the notice the model
        // ends with.
        c.meanwhile(*model, fakes);
        fakes.remoteActuator->terminalGate->fail(SSHHostRemoteActionError::terminalLaunchFailed("xterm is not installed."));
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return *ended; })) << c.name;

        EXPECT_EQ(test::noticeOf(*model), c.notice) << c.name;
        model->setNotification(std::nullopt);
        fakes.remoteActuator->launches.clear();
        fakes.keyStorage->calls.deleteKey.answerLater();
    }

    // The operation's own error line is its report: no notice is added to it, whatever came
    // meanwhile. The key is deleted, but the list cannot be read again.
    fakes.remoteActuator->terminalGate.reset();
    // The delete now succeeds, so the following key reload is the step the test holds and fails.
    fakes.keyStorage->calls.deleteKey.answerWith();
    const std::size_t loads = fakes.keyStorage->calls.loadKeys.count();
    auto ended = std::make_shared<bool>(false);
    QObject context;
    startFromView(&context, model, [this, ended] { return tracked(model->deleteSelectedKey(), ended); });
    // A new loadKeys call shows that the refresh after deletion has started.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return fakes.keyStorage->calls.loadKeys.count() > loads; }));
    // The copy's success notice arrives while the refresh still waits.
    model->copySSHCommand(web);
    fakes.keyStorage->calls.loadKeys.last().gate.fail(ServiceFailure("disk gone"));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return *ended; }));
    // The failure appears only in the key error line, and the copy notice survives because no
    // generic notice replaces it.
    EXPECT_EQ(model->keyErrorMessage(),
              QStringLiteral("Deleted id_ed25519, but could not refresh SSH keys: disk gone"));
    EXPECT_EQ(test::noticeOf(*model), QStringLiteral("success: Copied 'ssh web' to the clipboard"));
}
