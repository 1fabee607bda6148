/*
 * Exercises the operation contexts that AppModel hands to key, config and known-hosts operations,
 * reached through AppModelTestProbe. Body records the workspace path its context held, then waits
 * on a Gate, so a test can inspect the model while an operation is still in flight and then
 * resolve or fail it. runOperation and stateOf map the List enum onto the three parallel run
 * methods and their counter and error getters, so one loop checks all three lists alike. Further
 * tests drive the selection helpers selectNear, restoreSelection and selectKey on contexts taken
 * from the probe.
 */
#include "ModelTest.h"

#include "AppModelTestProbe.h"
#include "AwaitTask.h"

using namespace velmora;
using test::configEntry;
using test::Gate;
using test::keyItem;

namespace {

class AppModelOperationContextTest : public test::ModelTest { };

// The body of an operation: records the path its context holds and waits for the test.
struct Body {
    // Points at a list owned by the test, which must outlive the task that appends to it.
    QStringList *paths;
    // The test resolves its own Body's gate after runOperation took a copy, so copies of a Gate
    // must share one state for the task to finish.
    Gate<QString> gate;

    // A template lets one Body serve all three context types; each only needs path().
    template<typename Context>
    QCoro::Task<QString> operator()(const Context &operation) const
    {
        // Passes everything by value to a static coroutine, so the coroutine frame owns its path
        // and gate instead of referring into operation or this, which may be gone when it resumes.
        return run(operation.path(), paths, gate);
    }

    static QCoro::Task<QString> run(QString path, QStringList *paths, Gate<QString> gate)
    {
        // The path is recorded before the first suspension, so the test can check it while the
        // gate is still open.
        paths->append(path);
        co_return co_await gate;
    }
};

enum class List { keys, config, knownHosts };

QCoro::Task<QString> runOperation(AppModel &model, List list, bool requiresWriteAccess, Body body)
{
    test::AppModelTestProbe probe(model);
    switch (list) {
    case List::keys:
        // Key operations take only requiresWriteAccess; the config and known-hosts options also
        // set resetMissingFileFlag.
        return probe.runKeyOperation({ .requiresWriteAccess = requiresWriteAccess }, body);
    case List::config:
        return probe.runConfigOperation({ .requiresWriteAccess = requiresWriteAccess, .resetMissingFileFlag = true }, body);
    case List::knownHosts:
        return probe.runKnownHostsOperation(
            { .requiresWriteAccess = requiresWriteAccess, .resetMissingFileFlag = true }, body);
    }
    // Every enumerator returns above, so this only marks the end of the function for the compiler.
    Q_UNREACHABLE();
}

struct ListState {
    qint64 count;
    std::optional<QString> error;
};

ListState stateOf(const AppModel &model, List list)
{
    switch (list) {
    case List::keys:
        return { model.activeKeyOperationCount(), model.keyErrorMessage() };
    case List::config:
        return { model.activeConfigOperationCount(), model.configErrorMessage() };
    case List::knownHosts:
        return { model.activeKnownHostsOperationCount(), model.knownHostsErrorMessage() };
    }
    Q_UNREACHABLE();
}

} // namespace

TEST_F(AppModelOperationContextTest, ReadOnlyModeRefusesWritesBeforeAnythingElseHappens)
{
    AppModel &model = createModel();
    model.setReadOnlyModeEnabled(true);

    // Error lines and the notification are reset on each pass, so the checks see only what this
    // list's refusal did.
    for (const List list : { List::keys, List::config, List::knownHosts }) {
        model.setKeyErrorMessage("earlier");
        model.setConfigErrorMessage("earlier");
        model.setKnownHostsErrorMessage("earlier");
        model.setNotification(std::nullopt);
        QStringList paths;

        auto task = runOperation(model, list, true, Body { &paths, {} });
        // The refusal comes out of the task itself; awaitTask rethrows it here.
        EXPECT_THROW(test::awaitTask(std::move(task)), ReadOnlyModeRestrictionError);

        EXPECT_TRUE(paths.isEmpty()) << "the body does not run";
        // A count of 0 and the untouched "earlier" error show that the guard acted before the
        // operation counted itself or cleared the error line.
        EXPECT_EQ(stateOf(model, list).count, 0);
        EXPECT_EQ(stateOf(model, list).error, "earlier");
        ASSERT_TRUE(model.notification());
        EXPECT_EQ(model.notification()->message, "Operation is unavailable.");
        EXPECT_EQ(model.notification()->kind, AppNotificationKind::warning);
    }
}

TEST_F(AppModelOperationContextTest, OperationsThatNeedNoWriteAccessRunInReadOnlyMode)
{
    AppModel &model = createModel();
    model.setReadOnlyModeEnabled(true);
    model.setSSHDirectoryPath("/w");

    for (const List list : { List::keys, List::config, List::knownHosts }) {
        model.setKeyErrorMessage("earlier");
        model.setConfigErrorMessage("earlier");
        model.setKnownHostsErrorMessage("earlier");
        QStringList paths;
        Body body { &paths, {} };

        // The body runs synchronously up to its gate inside runOperation. Paths, the count of 1
        // and the cleared error are therefore visible before "done" is resolved, and the count
        // returns to 0 afterwards.
        auto task = runOperation(model, list, false, body);
        EXPECT_EQ(paths, QStringList { "/w" });
        EXPECT_EQ(stateOf(model, list).count, 1);
        EXPECT_EQ(stateOf(model, list).error, std::nullopt);
        body.gate.resolve("done");
        EXPECT_EQ(test::awaitTask(std::move(task)), "done");
        EXPECT_EQ(stateOf(model, list).count, 0);
    }
}

TEST_F(AppModelOperationContextTest, ReadOnlyModeIsLookedAtOnlyWhenTheOperationStarts)
{
    AppModel &model = createModel();
    model.setSSHDirectoryPath("/w");
    test::AppModelTestProbe probe(model);
    QStringList paths;
    Body body { &paths, {} };

    // Started writable; turning read-only on afterwards does not stop it, because the result
    // "written" still arrives.
    auto task = probe.runKeyOperation({}, body);
    // A copy of the context as it stands while the operation runs, kept for the isCurrent checks
    // below.
    const AppModel::KeyOperationContext started = probe.keyContext();
    model.setReadOnlyModeEnabled(true);
    model.setSSHDirectoryPath("/v");
    body.gate.resolve("written");

    EXPECT_EQ(test::awaitTask(std::move(task)), "written");
    EXPECT_EQ(paths, QStringList { "/w" }) << "the path captured at the start";
    // After the workspace moved to "/v", the context captured at the start reports stale, while a
    // newly taken one is current.
    EXPECT_FALSE(started.isCurrent());
    EXPECT_TRUE(probe.keyContext().isCurrent());
}

TEST_F(AppModelOperationContextTest, ABodysErrorPassesThroughAfterTheEndStep)
{
    AppModel &model = createModel();
    QStringList paths;
    Body body { &paths, {} };
    auto task = test::AppModelTestProbe(model).runConfigOperation({ .resetMissingFileFlag = true }, body);
    // The body fails with the read-only error type itself, to show that such an error from a body
    // does not raise the guard's warning.
    body.gate.fail(ReadOnlyModeRestrictionError {});
    EXPECT_THROW(test::awaitTask(std::move(task)), ReadOnlyModeRestrictionError);
    // The loading flag is already down, so the end step ran before the error reached the caller.
    EXPECT_FALSE(model.isLoadingConfig());
    EXPECT_EQ(model.notification(), std::nullopt) << "only the guard shows the warning";
}

TEST_F(AppModelOperationContextTest, AfterADeletionTheItemAtTheSamePlaceIsSelected)
{
    AppModel &model = createModel({ keyItem("a", "2024-03-01T00:00:00Z"), keyItem("b", "2024-02-01T00:00:00Z"),
                                    keyItem("c", "2024-01-01T00:00:00Z") },
                                  { configEntry("x", 1), configEntry("y", 3) });
    QList<SSHKnownHostEntry> hosts;
    for (int line = 1; line <= 4; ++line)
        hosts.append(test::knownHostEntry(QString("h%1").arg(line), line));
    model.setKnownHostEntries(hosts);
    test::AppModelTestProbe probe(model);
    const AppModel::KeyOperationContext keys = probe.keyContext();
    const AppModel::KnownHostsOperationContext knownHosts = probe.knownHostsContext();

    // Index 1 picks "b". Index 5 is past the end of the three keys, so the next call falls back to
    // the last one, "c".
    keys.selectNear(keys.list().displayed(), 1);
    EXPECT_EQ(model.selectedKeyID(), "/w/b");
    keys.selectNear(keys.list().displayed(), 5);
    EXPECT_EQ(model.selectedKeyID(), "/w/c");
    // Index 4 is one past the four hosts, so the fourth host (index 3) is chosen.
    knownHosts.selectNear(knownHosts.list().displayed(), 4);
    EXPECT_EQ(model.selectedKnownHostEntryID(), hosts.at(3).id());
    const AppModel::ConfigOperationContext config = probe.configContext();
    config.selectNear(config.list().sorted(), 0);
    EXPECT_EQ(model.selectedConfigEntryID(), "1:x");

    model.setSearchText("nothing matches");
    // The search hides every key, so no displayed item is left and the selection is cleared.
    keys.selectNear(keys.list().displayed(), 0);
    EXPECT_EQ(model.selectedKeyID(), std::nullopt);
    model.setKnownHostEntries({});
    knownHosts.selectNear(knownHosts.list().displayed(), 0);
    EXPECT_EQ(model.selectedKnownHostEntryID(), std::nullopt);
}

TEST_F(AppModelOperationContextTest, TheNextConfigEntryIsChosenAmongAllEntriesEvenUnderASearch)
{
    AppModel &model = createModel({}, { configEntry("web", 1), configEntry("db", 3), configEntry("mail", 5) });
    model.setConfigSearchText("web");
    const AppModel::ConfigOperationContext config = test::AppModelTestProbe(model).configContext();
    // The sorted list holds web, db, mail even though the search shows only web, so index 1 picks
    // "3:db"; selectedConfigEntry is empty because db is hidden.
    config.selectNear(config.list().sorted(), 1);
    EXPECT_EQ(model.selectedConfigEntryID(), "3:db");
    EXPECT_EQ(model.selectedConfigEntry(), std::nullopt);
}

TEST_F(AppModelOperationContextTest, RestoringAConfigSelectionTriesTheIdThenTheHostThenTheFirstEntry)
{
    // Under hostAscending the sorted order is 3:db, 1:web, 5:web, so "first entry" means 3:db.
    AppModel &model = createModel({}, { configEntry("web", 1), configEntry("db", 3), configEntry("web", 5) });
    model.setConfigSortOrder(SSHConfigSortOrder::hostAscending);
    const AppModel::ConfigOperationContext config = test::AppModelTestProbe(model).configContext();

    struct Case {
        std::optional<QString> host;
        std::optional<QString> fallbackID;
        bool preferLast;
        std::optional<QString> selected;
    };
    // Worked cases: an existing fallback ID wins (3:db). A gone ID falls back to the host, where
    // preferLast picks 5:web over 1:web. An unknown host "mail", or no host at all, gives the
    // first sorted entry, 3:db.
    const Case cases[] = {
        { "web", "3:db", true, "3:db" },
        { "web", "9:gone", true, "5:web" },
        { "web", "9:gone", false, "1:web" },
        { "web", std::nullopt, true, "5:web" },
        { "mail", std::nullopt, false, "3:db" },
        { std::nullopt, std::nullopt, false, "3:db" },
    };
    for (const Case &c : cases) {
        // Clears the selection on each pass, so one case's result cannot leak into the next.
        model.setSelectedConfigEntryID(std::nullopt);
        config.restoreSelection(c.host, c.fallbackID, c.preferLast);
        EXPECT_EQ(model.selectedConfigEntryID(), c.selected)
            << c.host.value_or("-").toStdString() << " " << c.fallbackID.value_or("-").toStdString();
    }
}

TEST_F(AppModelOperationContextTest, RestoringAKeySelectionCanSwitchTheKeyListFirst)
{
    AppModel &model = createModel({ keyItem("pair", "2024-01-01T00:00:00Z"), keyItem("new", "2024-02-01T00:00:00Z") });
    model.setOtherKeys({ keyItem("lone", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) });
    model.setSelectedKeyList(SSHKeyListKind::otherKeys);
    const AppModel::KeyOperationContext keys = test::AppModelTestProbe(model).keyContext();

    // Passing a list kind switches the shown list from otherKeys back to completePairs before
    // selecting.
    keys.selectKey("/w/pair", SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyList(), SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyID(), "/w/pair");

    // A null kind keeps completePairs. "lone" is not in that list, so the first displayed key is
    // chosen: "new" (February) sorts before "pair" (January).
    keys.selectKey("/w/lone", std::nullopt);
    EXPECT_EQ(model.selectedKeyList(), SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyID(), "/w/new") << "a key the list does not show gives the first one";
}
