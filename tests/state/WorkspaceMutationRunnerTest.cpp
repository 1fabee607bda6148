/*
 * Checks WorkspaceMutationRunner, which runs a coroutine body against one of the model's key,
 * config or known_hosts lists. It checks read-only mode once at the start, hands the body the
 * workspace path of that moment, and counts the operation and clears the list's error while it
 * runs. It also picks a selection after a deletion or restores one. Body records the path and
 * waits on a gate the test resolves or fails. runMutation and stateOf map the List enum to the
 * matching runner call and model getters, so one loop covers all three lists.
 */
#include "ModelTest.h"
#include "WorkspaceMutationRunner.h"

#include "AwaitTask.h"

using namespace velmora;
using test::configEntry;
using test::Gate;
using test::idsOf;
using test::keyItem;

namespace {

class WorkspaceMutationRunnerTest : public test::ModelTest { };

// The body of a mutation: records the path it was given and waits for the test.
struct Body {
    QStringList *paths;
    Gate<QString> gate;

    // Forwarding to a static coroutine with by-value parameters keeps the coroutine frame from
    // holding this, so a Body passed as a temporary may go away while the task runs. The paths
    // list must still outlive the task.
    QCoro::Task<QString> operator()(QString path) const { return run(path, paths, gate); }

    static QCoro::Task<QString> run(QString path, QStringList *paths, Gate<QString> gate)
    {
        paths->append(path);
        co_return co_await gate;
    }
};

enum class List { keys, config, knownHosts };

QCoro::Task<QString> runMutation(WorkspaceMutationRunner &runner, List list, bool requiresWriteAccess, Body body)
{
    switch (list) {
    case List::keys:
        return runner.runKeyMutation({ .requiresWriteAccess = requiresWriteAccess }, body);
    case List::config:
        // Config and known_hosts mutations also ask to reset the missing-file flag; key mutations
        // pass only requiresWriteAccess.
        return runner.runConfigMutation({ .requiresWriteAccess = requiresWriteAccess, .resetMissingFileFlag = true }, body);
    case List::knownHosts:
        return runner.runKnownHostsMutation({ .requiresWriteAccess = requiresWriteAccess, .resetMissingFileFlag = true },
                                            body);
    }
    // Every enumerator returns above, so this is reached only with a value outside the enum.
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

TEST_F(WorkspaceMutationRunnerTest, ReadOnlyModeRefusesWritesBeforeAnythingElseHappens)
{
    AppModel &model = createModel();
    model.setReadOnlyModeEnabled(true);
    WorkspaceMutationRunner runner(model);

    for (const List list : { List::keys, List::config, List::knownHosts }) {
        // Each list's error is set before the call, so a refusal that kept it reads "earlier"
        // afterwards. The notification is cleared so each pass sees its own warning.
        model.setKeyErrorMessage("earlier");
        model.setConfigErrorMessage("earlier");
        model.setKnownHostsErrorMessage("earlier");
        model.setNotification(std::nullopt);
        QStringList paths;

        auto task = runMutation(runner, list, true, Body { &paths, {} });
        // The refusal surfaces as ReadOnlyModeRestrictionError from the task itself.
        EXPECT_THROW(test::awaitTask(std::move(task)), ReadOnlyModeRestrictionError);

        EXPECT_TRUE(paths.isEmpty()) << "the body does not run";
        // No operation is counted, so the list never looks busy after a refusal.
        EXPECT_EQ(stateOf(model, list).count, 0);
        EXPECT_EQ(stateOf(model, list).error, "earlier");
        ASSERT_TRUE(model.notification());
        EXPECT_EQ(model.notification()->message, "Operation is unavailable.");
        EXPECT_EQ(model.notification()->kind, AppNotificationKind::warning);
    }
}

TEST_F(WorkspaceMutationRunnerTest, OperationsThatNeedNoWriteAccessRunInReadOnlyMode)
{
    AppModel &model = createModel();
    model.setReadOnlyModeEnabled(true);
    model.setSSHDirectoryPath("/w");
    WorkspaceMutationRunner runner(model);

    for (const List list : { List::keys, List::config, List::knownHosts }) {
        model.setKeyErrorMessage("earlier");
        model.setConfigErrorMessage("earlier");
        model.setKnownHostsErrorMessage("earlier");
        QStringList paths;
        Body body { &paths, {} };

        auto task = runMutation(runner, list, false, body);
        // The body has already recorded the path when runMutation returns, so the runner starts it
        // before the first suspension. During the run the count is 1 and the earlier error is
        // gone.
        EXPECT_EQ(paths, QStringList { "/w" });
        EXPECT_EQ(stateOf(model, list).count, 1);
        EXPECT_EQ(stateOf(model, list).error, std::nullopt);
        body.gate.resolve("done");
        EXPECT_EQ(test::awaitTask(std::move(task)), "done");
        EXPECT_EQ(stateOf(model, list).count, 0);
    }
}

TEST_F(WorkspaceMutationRunnerTest, ReadOnlyModeIsLookedAtOnlyWhenTheOperationStarts)
{
    AppModel &model = createModel();
    model.setSSHDirectoryPath("/w");
    WorkspaceMutationRunner runner(model);
    QStringList paths;
    Body body { &paths, {} };

    auto task = runner.runKeyMutation({}, body);
    // Turning on read-only mode and moving to /v after the start neither stops the running write
    // nor changes the path it was given.
    model.setReadOnlyModeEnabled(true);
    model.setSSHDirectoryPath("/v");
    body.gate.resolve("written");

    EXPECT_EQ(test::awaitTask(std::move(task)), "written");
    EXPECT_EQ(paths, QStringList { "/w" }) << "the path captured at the start";
    // isCurrentWorkspace compares with the model's path as it is now, so after the move /w no
    // longer counts as current.
    EXPECT_FALSE(runner.isCurrentWorkspace("/w"));
    EXPECT_TRUE(runner.isCurrentWorkspace("/v"));
}

TEST_F(WorkspaceMutationRunnerTest, ABodysErrorPassesThroughAfterTheEndStep)
{
    AppModel &model = createModel();
    WorkspaceMutationRunner runner(model);
    QStringList paths;
    Body body { &paths, {} };
    auto task = runner.runConfigMutation({ .resetMissingFileFlag = true }, body);
    // Failing the gate with the very error the guard throws shows that a body's error is not
    // treated as a refusal: the operation still ends and no warning appears.
    body.gate.fail(ReadOnlyModeRestrictionError {});
    EXPECT_THROW(test::awaitTask(std::move(task)), ReadOnlyModeRestrictionError);
    EXPECT_FALSE(model.isLoadingConfig());
    EXPECT_EQ(model.notification(), std::nullopt) << "only the guard shows the warning";
}

TEST_F(WorkspaceMutationRunnerTest, AfterADeletionTheItemAtTheSamePlaceIsSelected)
{
    // Keys a, b, c have falling dates. Config ids come out as line:host, such as 1:x.
    AppModel &model = createModel({ keyItem("a", "2024-03-01T00:00:00Z"), keyItem("b", "2024-02-01T00:00:00Z"),
                                    keyItem("c", "2024-01-01T00:00:00Z") },
                                  { configEntry("x", 1), configEntry("y", 3) });
    QList<SSHKnownHostEntry> hosts;
    for (int line = 1; line <= 4; ++line)
        hosts.append(test::knownHostEntry(QString("h%1").arg(line), line));
    model.setKnownHostEntries(hosts);
    WorkspaceMutationRunner runner(model);

    // Index 1 selects b, the row now at the deleted place. Index 5 is past the end and falls back
    // to the last key, c. Index 4 on four known hosts likewise gives the fourth.
    runner.selectNextVisibleKey(1);
    EXPECT_EQ(model.selectedKeyID(), "/w/b");
    runner.selectNextVisibleKey(5);
    EXPECT_EQ(model.selectedKeyID(), "/w/c");
    runner.selectNextKnownHostEntry(4);
    EXPECT_EQ(model.selectedKnownHostEntryID(), hosts.at(3).id());
    runner.selectNextConfigEntry(0);
    EXPECT_EQ(model.selectedConfigEntryID(), "1:x");

    model.setSearchText("nothing matches");
    // With nothing visible, or no entries at all, the selection is cleared instead of kept.
    runner.selectNextVisibleKey(0);
    EXPECT_EQ(model.selectedKeyID(), std::nullopt);
    model.setKnownHostEntries({});
    runner.selectNextKnownHostEntry(0);
    EXPECT_EQ(model.selectedKnownHostEntryID(), std::nullopt);
}

TEST_F(WorkspaceMutationRunnerTest, TheNextConfigEntryIsChosenAmongAllEntriesEvenUnderASearch)
{
    AppModel &model = createModel({}, { configEntry("web", 1), configEntry("db", 3), configEntry("mail", 5) });
    model.setConfigSearchText("web");
    // Index 1 counts over all three entries and gives 3:db, although the search shows only web.
    // The id is therefore set while selectedConfigEntry() stays empty.
    WorkspaceMutationRunner(model).selectNextConfigEntry(1);
    EXPECT_EQ(model.selectedConfigEntryID(), "3:db");
    EXPECT_EQ(model.selectedConfigEntry(), std::nullopt);
}

TEST_F(WorkspaceMutationRunnerTest, RestoringAConfigSelectionTriesTheIdThenTheHostThenTheFirstEntry)
{
    AppModel &model = createModel({}, { configEntry("web", 1), configEntry("db", 3), configEntry("web", 5) });
    // In host order the entries read 3:db, 1:web, 5:web, which decides every first-entry fallback
    // below.
    model.setConfigSortOrder(SSHConfigSortOrder::hostAscending);
    WorkspaceMutationRunner runner(model);

    struct Case {
        std::optional<QString> host;
        std::optional<QString> fallbackID;
        bool preferLast;
        std::optional<QString> selected;
    };
    // The fallback id wins when it still exists, even for another host. A gone id falls back to
    // the host, where preferLast picks 5:web over 1:web. An unknown or absent host falls back to
    // the first entry, 3:db.
    const Case cases[] = {
        { "web", "3:db", true, "3:db" },
        { "web", "9:gone", true, "5:web" },
        { "web", "9:gone", false, "1:web" },
        { "web", std::nullopt, true, "5:web" },
        { "mail", std::nullopt, false, "3:db" },
        { std::nullopt, std::nullopt, false, "3:db" },
    };
    for (const Case &c : cases) {
        // Clearing first keeps one case's result from passing for the next case.
        model.setSelectedConfigEntryID(std::nullopt);
        runner.restoreSelectedConfigEntry(c.host, c.fallbackID, c.preferLast);
        EXPECT_EQ(model.selectedConfigEntryID(), c.selected)
            << c.host.value_or("-").toStdString() << " " << c.fallbackID.value_or("-").toStdString();
    }
}

TEST_F(WorkspaceMutationRunnerTest, RestoringAKeySelectionCanSwitchTheKeyListFirst)
{
    AppModel &model = createModel({ keyItem("pair", "2024-01-01T00:00:00Z"), keyItem("new", "2024-02-01T00:00:00Z") });
    model.setOtherKeys({ keyItem("lone", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) });
    model.setSelectedKeyList(SSHKeyListKind::otherKeys);
    WorkspaceMutationRunner runner(model);

    // Naming completePairs switches the list away from otherKeys before the id is looked up.
    runner.restoreSelectedKey("/w/pair", SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyList(), SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyID(), "/w/pair");

    // With no list named, the current one stays, and /w/lone, which only otherKeys holds, is not
    // found there.
    runner.restoreSelectedKey("/w/lone", std::nullopt);
    EXPECT_EQ(model.selectedKeyList(), SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyID(), "/w/new") << "a key the list does not show gives the first one";
}
