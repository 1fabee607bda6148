/*
 * Tests how the model checks whether config hosts are reachable. A run marks every checkable host
 * as checking at once and starts the fake checker on the next event-loop turn, in batches of
 * eight. It writes a batch's results only when the whole batch has ended, then starts the next
 * batch. Invalid ports and failed checks are counted in one notice at the end of the run. Each
 * recorded check carries a gate that the test resolves by hand, so a test controls when checks
 * finish and in what order. The tests also cover a second run replacing the first, a workspace
 * switch during a run, and checks that end only when a stop is raised.
 */
#include "ModelTest.h"

#include "AppModelTestProbe.h"
#include "AwaitTask.h"

#include "Gate.h"

#include <QTest>

using namespace velmora;
using test::configEntry;
using test::noticeOf;
using Status = SSHConfigHostReachabilityStatus;
using Result = SSHHostReachabilityCheckResult;

namespace {

class ReachabilityRunTest : public test::ModelTest {
protected:
    // model_ stays null when a test never calls modelWith, as in the test that builds its own
    // AppModel, and then only the base tear-down runs.
    void TearDown() override
    {
        // Failing the checks a test left pending must not let a run go on to its next batch.
        if (model_)
            test::AppModelTestProbe(*model_).invalidateConfigHostReachability();
        ModelTest::TearDown();
    }

    // Keeps a pointer to the newest model for TearDown. Calling this again in a loop, as the case
    // table below does, leaves only the last model reachable from TearDown.
    AppModel &modelWith(QList<SSHConfigEntry> entries)
    {
        model_ = &createModel({}, std::move(entries));
        return *model_;
    }

    // These are the fake checker's recorded calls in the order the checks started. Index i is the
    // i-th check of the test, across every run, and holds its arguments and a gate.
    auto &checks() { return fakes.hostReachabilityChecker->calls.check; }

    // Runs start on the next turn of the event loop.
    [[nodiscard]] bool waitForChecks(std::size_t count)
    {
        // qWaitFor keeps processing events for up to 5000 ms. The count is compared exactly, so
        // overshooting times out and returns false: for example, 16 checks when 8 were expected.
        return QTest::qWaitFor([&] { return checks().count() == count; }, 5000) && checks().count() == count;
    }

    // The range is inclusive at both ends: resolveChecks(8, 15, …) resolves eight checks. last
    // must be below checks().count().
    void resolveChecks(std::size_t first, std::size_t last, const Result &result)
    {
        for (std::size_t i = first; i <= last; ++i)
            checks()[i].gate.resolve(result);
    }

private:
    // This pointer does not own the model.
    AppModel *model_ = nullptr;
};

// The Port value is kept as raw text so that tests can give values the model rejects, such as "0"
// or "ssh". The field id follows the "<entry id>:port" form.
SSHConfigEntry withPort(SSHConfigEntry entry, const QString &port)
{
    return test::withField(entry, { entry.id() + ":port", "Port", port, "port" });
}

// Blocks host0, host1, … at lines 1, 4, 7, …, each reached at 10.0.0.<n>.
QList<SSHConfigEntry> hosts(int count)
{
    QList<SSHConfigEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(configEntry(QString("host%1").arg(i), 1 + 3 * i, QString("10.0.0.%1").arg(i)));
    return entries;
}

// Entry ids are "<line>:<alias>", matching the lines that hosts() gives. For example, hostID(7) is
// "22:host7", because 1 + 3 * 7 = 22.
QString hostID(int n) { return QString("%1:host%2").arg(1 + 3 * n).arg(n); }

// Checks of hosts that never answer, with no time-out of their own: only a stop ends them.
class ChecksEndedOnlyByAStop final : public SSHHostReachabilityChecking {
public:
    // The target and the time-out are ignored. If the stop is already raised when the check
    // starts, the gate resolves at once. Otherwise only the stopped signal resolves it, so ended
    // rises only through a stop.
    QCoro::Task<Result> check(SSHHostReachabilityTarget, std::chrono::milliseconds,
                              std::shared_ptr<const SSHHostReachabilityStop> stop) override
    {
        ++started;
        test::Gate<Result> stopped;
        if (stop->isStopped())
            stopped.resolve(Result::unreachable());
        else
            QObject::connect(stop.get(), &SSHHostReachabilityStop::stopped, [stopped]() mutable {
                stopped.resolve(Result::unreachable());
            });
        const Result result = co_await stopped;
        ++ended;
        co_return result;
    }

    // started and ended are read by the replaced-run test to see how many checks began and how
    // many a stop ended.
    int started = 0;
    int ended = 0;
};

} // namespace

// Twenty hosts split into batches of 8, 8 and 4. The first batch is finished in reverse, 7 down to
// 1, and check 0 is held back. This shows that no result is written until check 0 ends, and that
// the writes then follow finishing order rather than host order.
TEST_F(ReachabilityRunTest, TwentyHostsAreCheckedInBatchesOfEightAndWrittenInTheOrderTheyFinish)
{
    AppModel &model = modelWith(hosts(20));
    QStringList finishedOrder;
    QObject::connect(&model, &AppModel::configHostStatusChanged, [&](const QString &entryID) {
        EXPECT_NE(model.configHostStatuses().value(entryID), Status::checking);
        finishedOrder.append(entryID);
    });

    model.checkConfigHostReachability();
    EXPECT_TRUE(model.isCheckingConfigHosts());
    EXPECT_EQ(model.configHostStatuses().size(), 20);
    EXPECT_EQ(model.configHostStatuses().value(hostID(19)), Status::checking);
    EXPECT_EQ(checks().count(), 0u) << "the run begins after the call has returned";

    ASSERT_TRUE(waitForChecks(8));
    EXPECT_EQ(std::get<0>(checks()[0].arguments), (SSHHostReachabilityTarget { "10.0.0.0", 22 }));
    // The target carries the default port 22 because the hosts set no Port. The time-out is three
    // seconds.
    EXPECT_EQ(std::get<1>(checks()[0].arguments), std::chrono::seconds(3));
    for (int i = 7; i >= 1; --i)
        checks()[i].gate.resolve(Result::unreachable());
    EXPECT_EQ(checks().count(), 8u) << "the second batch waits for the whole first one";
    EXPECT_TRUE(finishedOrder.isEmpty()) << "a batch's results are written when it ends";

    // Finishing the last pending check of the batch writes all eight results and starts the second
    // batch before this call returns, so the count is 16 straight away.
    checks()[0].gate.resolve(Result::reachable());
    EXPECT_EQ(finishedOrder, QStringList({ hostID(7), hostID(6), hostID(5), hostID(4), hostID(3), hostID(2),
                                           hostID(1), hostID(0) }));
    EXPECT_EQ(model.configHostStatuses().value(hostID(8)), Status::checking);
    ASSERT_EQ(checks().count(), 16u);

    // After the second batch ends, only the four remaining hosts are left; they are checks 16 to
    // 19.
    resolveChecks(8, 15, Result::unreachable());
    ASSERT_EQ(checks().count(), 20u);
    EXPECT_TRUE(model.isCheckingConfigHosts());
    resolveChecks(16, 19, Result::reachable());

    EXPECT_FALSE(model.isCheckingConfigHosts());
    EXPECT_EQ(model.configHostStatuses().value(hostID(0)), Status::reachable);
    EXPECT_EQ(model.configHostStatuses().value(hostID(1)), Status::unreachable);
    EXPECT_EQ(model.configHostStatuses().value(hostID(19)), Status::reachable);
    EXPECT_EQ(noticeOf(model), "") << "hosts found unreachable are not counted";
}

// With ten hosts, the first run's first batch is checks 0 to 7. The second run's first batch is
// checks 8 to 15, and its remaining two hosts become checks 16 and 17. The first run's errors are
// dropped: host0 stays checking until the second run writes it.
TEST_F(ReachabilityRunTest, ASecondRunStartedMidBatchHidesTheFirstRunsResults)
{
    AppModel &model = modelWith(hosts(10));
    model.checkConfigHostReachability();
    ASSERT_TRUE(waitForChecks(8));
    model.checkConfigHostReachability();
    ASSERT_TRUE(waitForChecks(16));

    resolveChecks(0, 7, Result::error("connection failed"));
    EXPECT_EQ(checks().count(), 16u) << "the replaced run starts no further batch";
    EXPECT_EQ(model.configHostStatuses().value(hostID(0)), Status::checking);
    EXPECT_TRUE(model.isCheckingConfigHosts());

    resolveChecks(8, 15, Result::reachable());
    ASSERT_EQ(checks().count(), 18u);
    resolveChecks(16, 17, Result::unreachable());

    EXPECT_FALSE(model.isCheckingConfigHosts());
    EXPECT_EQ(model.configHostStatuses().value(hostID(0)), Status::reachable);
    EXPECT_EQ(model.configHostStatuses().value(hostID(9)), Status::unreachable);
    EXPECT_EQ(noticeOf(model), "") << "the first run's errors are not counted";
}

TEST_F(ReachabilityRunTest, AWorkspaceSwitchDuringARunShowsNoResultsAndNoNotice)
{
    // These answers serve the reload that changeSSHDirectory triggers, so the new workspace loads
    // as empty.
    fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory {});
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> {});
    fakes.knownHostsStorage->calls.loadEntries.answerWith(QList<SSHKnownHostEntry> {});
    // The invalid Port alone would bring a notice at the run's end.
    AppModel &model = modelWith({ withPort(configEntry("web", 1), "0"), configEntry("db", 4) });
    model.checkConfigHostReachability();
    // Only db is checked, because web's Port 0 already makes it an error without a check.
    ASSERT_TRUE(waitForChecks(1));

    test::awaitTask(model.changeSSHDirectory("/elsewhere"));
    checks()[0].gate.resolve(Result::error("connection failed"));

    EXPECT_TRUE(model.configHostStatuses().isEmpty());
    EXPECT_FALSE(model.isCheckingConfigHosts());
    EXPECT_EQ(noticeOf(model), "");
}

TEST_F(ReachabilityRunTest, WithoutCheckableHostsNoRunStartsAndOnlyAnInvalidPortIsAnnounced)
{
    // Each case builds a fresh model. A wildcard, a block with several aliases and a HostName
    // holding %h are expected to start no check. Port 0 is expected to give an error status and a
    // notice at once, with no run at all.
    struct Case {
        const char *what;
        QList<SSHConfigEntry> entries;
        QHash<QString, Status> statuses;
        QString notice;
    };
    const Case cases[] = {
        { "no Host blocks", {}, {}, "" },
        { "patterns and several aliases",
          { configEntry("*", 1), configEntry("web db", 3), configEntry("web", 5, "%h.example.org") },
          {},
          "" },
        { "a Port of 0",
          { withPort(configEntry("web", 1), "0") },
          { { "1:web", Status::error } },
          "warning: Could not fully check 1 host" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppModel &model = modelWith(c.entries);
        model.checkConfigHostReachability();
        EXPECT_FALSE(model.isCheckingConfigHosts());
        EXPECT_EQ(model.configHostStatuses(), c.statuses);
        EXPECT_EQ(noticeOf(model), c.notice);
        // Processing events lets any deferred run start, so the following count of zero shows that
        // none was scheduled.
        QCoreApplication::processEvents();
        EXPECT_EQ(checks().count(), 0u);
    }
}

TEST_F(ReachabilityRunTest, InvalidPortsAndFailedChecksAreCountedInOneNoticeAtTheEnd)
{
    // web's Port "ssh" is not a number, so web is an error before any check. a, b and c become
    // checks 0, 1 and 2.
    AppModel &model = modelWith({ withPort(configEntry("web", 1), "ssh"), configEntry("a", 4), configEntry("b", 7),
                                  configEntry("c", 10) });
    model.checkConfigHostReachability();
    EXPECT_EQ(model.configHostStatuses().value("1:web"), Status::error);
    ASSERT_TRUE(waitForChecks(3));
    // The notice waits for the run to end, even though web's error is already known.
    EXPECT_EQ(noticeOf(model), "");

    checks()[0].gate.resolve(Result::error("no route"));
    checks()[1].gate.resolve(Result::error("no route"));
    checks()[2].gate.resolve(Result::unreachable());

    EXPECT_EQ(model.configHostStatuses(), (QHash<QString, Status> { { "1:web", Status::error },
                                                                     { "4:a", Status::error },
                                                                     { "7:b", Status::error },
                                                                     { "10:c", Status::unreachable } }));
    // The three are web plus the two failed checks. c, which was only unreachable, is not counted.
    EXPECT_EQ(noticeOf(model), "warning: Could not fully check 3 hosts");
}

TEST_F(ReachabilityRunTest, EachOfTwentyThousandResultsIsAnnouncedForItsHostAlone)
{
    // answerWith makes every check finish at once, so 20000 hosts pass through 2500 batches of
    // eight inside the 60-second wait.
    AppModel &model = modelWith(hosts(20000));
    fakes.hostReachabilityChecker->calls.check.answerWith(Result::reachable());
    int hostSignals = 0;
    QObject::connect(&model, &AppModel::configHostStatusChanged, [&] { ++hostSignals; });
    QSignalSpy tableChanges(&model, &AppModel::configHostStatusesChanged);

    model.checkConfigHostReachability();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCheckingConfigHosts(); }, 60000));

    EXPECT_EQ(hostSignals, 20000);
    EXPECT_EQ(tableChanges.count(), 1) << "only the run's start replaces the table";
    EXPECT_EQ(model.configHostStatuses().value(hostID(19999)), Status::reachable);
}

TEST_F(ReachabilityRunTest, AReplacedRunAndARunWhoseModelWentEndTheirChecks)
{
    // A custom checker whose checks end only when stopped. The three hosts fit in one batch, so
    // one run starts three checks.
    const auto checker = std::make_shared<ChecksEndedOnlyByAStop>();
    AppModelDependencies dependencies = fakes.dependencies();
    dependencies.hostReachabilityChecker = checker;
    auto model = std::make_unique<AppModel>(QList<SSHKeyItem> {}, hosts(3), std::nullopt, dependencies);
    test::settleBackgroundChecks();

    model->checkConfigHostReachability();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker->started == 3; }, 5000));
    // Starting a second run is expected to stop the first run's three checks before this call
    // returns, since ended is read right after it.
    model->checkConfigHostReachability();
    EXPECT_EQ(checker->ended, 3) << "the replaced run's checks go on";
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker->started == 6; }, 5000));

    // Destroying the model is expected to stop the second run's three checks synchronously.
    model.reset();
    EXPECT_EQ(checker->ended, 6) << "the checks of a model that is gone go on";
}
