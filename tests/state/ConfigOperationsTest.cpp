/*
 * Tests how AppModel loads the SSH config and adds, updates, deletes and creates it, using the
 * fakes supplied by ModelTest. Each fake storage call records its arguments and holds a gate that
 * the test resolves or fails by hand. This lets the test inspect the model while an operation is
 * still suspended. The usual pattern is to start a coroutine task, inspect the recorded apply
 * call, resolve the apply, resolve the reload that follows it, await the task, then check the
 * selection and the notice. Entry IDs take the form "line:host", so a block that moves to another
 * line becomes a different entry.
 */
#include "ModelTest.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "TempWorkspace.h"
#include "common/AppError.h"
#include "config/SSHConfigLoadError.h"
#include "config/SSHConfigWriter.h"

#include <QTest>

#include <variant>

using namespace velmora;
using test::configEntry;
using test::noticeOf;

namespace {

// A failure with a fixed description, so notices can be matched word for word and EXPECT_THROW can
// catch it by type.
struct DiskError : AppError {
    [[nodiscard]] QString description() const override { return "Permission denied"; }
};

class ConfigOperationsTest : public test::ModelTest {
protected:
    // Points the settings at the given workspace before the model is built, so the model starts
    // with that directory and with entries as its current list.
    AppModel &modelAt(const QString &path, QList<SSHConfigEntry> entries = {})
    {
        fakes.settings->values.insert("sshDirectoryPath", path);
        return createModel({}, std::move(entries));
    }

    // The fakes belong to the fixture, so their recorded calls pile up over every model built in
    // one test; loops therefore reach for last() rather than [0].
    auto &loads() { return fakes.configStorage->calls.loadEntries; }
    auto &applies() { return fakes.configStorage->calls.apply; }
};

SSHConfigHostSaveRequest saveRequest(const QString &host) { return { host, {} }; }

enum class Change { add, update, updateOfRelistedBlock, deletion, deletionOfGivenBlock, deletionOfRelistedBlock };

QCoro::Task<void> runChange(AppModel &model, Change change)
{
    switch (change) {
    case Change::add:
        return model.addConfigHost(saveRequest("web"));
    case Change::update:
        return model.updateConfigHost(configEntry("web", 1), saveRequest("web"));
    case Change::updateOfRelistedBlock:
        return model.updateRelistedConfigHost(configEntry("web", 1), saveRequest("web"));
    case Change::deletion:
        model.setSelectedConfigEntryID("1:web");
        return model.deleteSelectedConfigEntry();
    case Change::deletionOfGivenBlock:
        return model.deleteConfigEntry(configEntry("web", 1));
    case Change::deletionOfRelistedBlock:
        return model.deleteRelistedConfigEntry(configEntry("web", 1));
    }
    // Reached only if a Change value is added without a case in the switch.
    Q_UNREACHABLE();
}

} // namespace

TEST_F(ConfigOperationsTest, AMissingFileShowsTheMissingStateWithoutAMessageOrACheckAndIsLoadedAgainNextTime)
{
    AppModel &model = modelAt("/w", { configEntry("old", 1) });

    // The task is held rather than awaited, so the loading flag and the load's arguments can be
    // checked while the load is still pending.
    auto task = model.loadConfigIfNeeded();
    EXPECT_TRUE(model.isLoadingConfig());
    EXPECT_EQ(std::get<0>(loads()[0].arguments), "/w");
    // A missing file is a failure of its own kind. The model turns it into the missing state
    // rather than an error message.
    loads()[0].gate.fail(SSHConfigLoadError::fileMissing("/w/config"));
    test::awaitTask(std::move(task));

    EXPECT_TRUE(model.isConfigFileMissing());
    EXPECT_EQ(model.configErrorMessage(), std::nullopt);
    EXPECT_TRUE(model.configEntries().isEmpty());
    EXPECT_TRUE(model.originalConfigEntries().isEmpty());
    EXPECT_EQ(model.selectedConfigEntryID(), std::nullopt);
    // Left unset, so the next loadConfigIfNeeded treats the workspace as not yet loaded and reads
    // it again.
    EXPECT_EQ(model.loadedConfigDirectoryPath(), std::nullopt);
    EXPECT_FALSE(model.isLoadingConfig());
    // Lets any queued work run, so the check below would catch a reachability check started late.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isCheckingConfigHosts());
    EXPECT_EQ(fakes.hostReachabilityChecker->calls.check.count(), 0u);

    auto again = model.loadConfigIfNeeded();
    EXPECT_FALSE(model.isConfigFileMissing()) << "cleared when the next load begins";
    // An empty list resolves the second load; only then is the workspace recorded as loaded.
    loads()[1].gate.resolve({});
    test::awaitTask(std::move(again));
    EXPECT_EQ(model.loadedConfigDirectoryPath(), "/w");
}

TEST_F(ConfigOperationsTest, AnUnusableWorkspaceIsReportedBehindThePrefix)
{
    AppModel &model = modelAt("/gone", { configEntry("old", 1) });
    const SSHWorkspaceDirectoryError refusal(SSHWorkspaceDirectoryError::Kind::directoryMissing, "/gone");
    // The validator refuses before storage is reached, so no load call is recorded at all.
    fakes.workspaceValidator->refusal = refusal;

    test::awaitTask(model.loadConfigIfNeeded());

    EXPECT_EQ(model.configErrorMessage(), "Unable to load SSH config: " + refusal.description());
    EXPECT_FALSE(model.isConfigFileMissing());
    EXPECT_TRUE(model.configEntries().isEmpty());
    EXPECT_EQ(loads().count(), 0u);
}

TEST_F(ConfigOperationsTest, ALoadKeepsTheSelectionStartsOneCheckAndIsNotRepeatedForTheSameWorkspace)
{
    AppModel &model = modelAt("/w", { configEntry("a", 1), configEntry("b", 4) });
    // Selection and statuses are seeded before the load to see which of them survive it.
    model.setSelectedConfigEntryID("4:b");
    model.setConfigHostStatuses({ { "1:a", SSHConfigHostReachabilityStatus::reachable } });

    auto task = model.loadConfigIfNeeded();
    EXPECT_TRUE(model.configHostStatuses().isEmpty()) << "a load forgets the previous statuses";
    loads()[0].gate.resolve({ configEntry("a", 1), configEntry("b", 4) });
    test::awaitTask(std::move(task));

    EXPECT_EQ(model.selectedConfigEntryID(), "4:b");
    EXPECT_EQ(model.loadedConfigDirectoryPath(), "/w");
    EXPECT_TRUE(model.isCheckingConfigHosts());
    // Reachability checks run asynchronously, one per entry, so two entries must produce two check
    // calls within the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.hostReachabilityChecker->calls.check.count() == 2; }, 5000));

    // Same workspace, already loaded, so no second read is made.
    test::awaitTask(model.loadConfigIfNeeded());
    EXPECT_EQ(loads().count(), 1u);

    // A refresh always reads; a block that moved to another line is another entry.
    model.loadConfig();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads().count() == 2; }, 5000));
    loads()[1].gate.resolve({ configEntry("a", 1), configEntry("b", 5) });
    EXPECT_EQ(model.selectedConfigEntryID(), "1:a");
}

TEST_F(ConfigOperationsTest, AddingWritesTheTrimmedAliasAndSelectsTheLastBlockWithIt)
{
    AppModel &model = modelAt("/w", { configEntry("web", 1) });
    // Indentation and backup limit are set on the model so the apply call can be shown to carry
    // them.
    model.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::twoSpaces);
    model.setConfigBackupLimit(3);
    model.setConfigFileMissing(true);
    model.setConfigHostStatuses({ { "1:web", SSHConfigHostReachabilityStatus::reachable } });

    // The request keeps its surrounding spaces; the notice and the selection below work with the
    // trimmed alias "web".
    auto task = model.addConfigHost(saveRequest("  web  "));
    EXPECT_FALSE(model.isConfigFileMissing());
    // The apply is recorded as soon as the task starts, before anything is resolved.
    ASSERT_EQ(applies().count(), 1u);
    const auto &[mutation, path, indentation, backupLimit] = applies()[0].arguments;
    ASSERT_TRUE(std::holds_alternative<SSHConfigMutation::Add>(mutation.change));
    EXPECT_EQ(std::get<SSHConfigMutation::Add>(mutation.change).request, saveRequest("  web  "));
    EXPECT_EQ(path, "/w");
    EXPECT_EQ(indentation, SSHConfigHostPropertyIndentation::twoSpaces);
    EXPECT_EQ(backupLimit, 3);

    applies()[0].gate.resolve();
    loads()[0].gate.resolve({ configEntry("web", 1), configEntry("db", 4), configEntry("web", 7) });
    test::awaitTask(std::move(task));

    EXPECT_EQ(model.selectedConfigEntryID(), "7:web");
    EXPECT_EQ(noticeOf(model), "success: Added SSH config host web");
    EXPECT_TRUE(model.configHostStatuses().isEmpty());
    EXPECT_EQ(model.loadedConfigDirectoryPath(), std::nullopt) << "a change does not mark the workspace loaded";
    QCoreApplication::processEvents();
    EXPECT_EQ(fakes.hostReachabilityChecker->calls.check.count(), 0u) << "a change does not check again";
}

TEST_F(ConfigOperationsTest, UpdatingSelectsTheEditedBlockByItsIDElseTheFirstBlockWithTheNewAlias)
{
    struct Case {
        const char *what;
        QString alias;
        QList<SSHConfigEntry> reloaded;
        QString selected;
    };
    // With a selection of "1:old" and an edit of "4:old": when "4:old" still exists after the
    // reload, it is selected by its ID. When the alias became "new", the first "new" block,
    // "4:new", is chosen over "8:new".
    const Case cases[] = {
        { "the block kept its line and alias", "old", { configEntry("old", 1), configEntry("old", 4) }, "4:old" },
        { "the alias changed",
          "new",
          { configEntry("other", 1), configEntry("new", 4), configEntry("new", 8) },
          "4:new" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppModel &model = modelAt("/w", { configEntry("old", 1), configEntry("old", 4) });
        model.setSelectedConfigEntryID("1:old");

        auto task = model.updateConfigHost(configEntry("old", 4), saveRequest(c.alias));
        // last() is needed because each iteration builds a new model but the fixture's fakes keep
        // every earlier call.
        const SSHConfigMutation &mutation = std::get<0>(applies().last().arguments);
        ASSERT_TRUE(std::holds_alternative<SSHConfigMutation::Update>(mutation.change));
        EXPECT_EQ(std::get<SSHConfigMutation::Update>(mutation.change).entry, configEntry("old", 4));
        applies().last().gate.resolve();
        loads().last().gate.resolve(c.reloaded);
        test::awaitTask(std::move(task));

        EXPECT_EQ(model.selectedConfigEntryID(), c.selected);
        EXPECT_EQ(noticeOf(model), "success: Updated SSH config host " + c.alias);
    }
}

TEST_F(ConfigOperationsTest, DeletingSelectsTheBlockNowAtItsPlaceOrTheNewLastOne)
{
    AppModel &model = modelAt("/w", { configEntry("a", 1), configEntry("b", 4), configEntry("c", 7) });
    model.setSelectedConfigEntryID("7:c");

    auto task = model.deleteSelectedConfigEntry();
    const SSHConfigMutation &mutation = std::get<0>(applies()[0].arguments);
    ASSERT_TRUE(std::holds_alternative<SSHConfigMutation::Delete>(mutation.change));
    EXPECT_EQ(std::get<SSHConfigMutation::Delete>(mutation.change).entry, configEntry("c", 7));
    applies()[0].gate.resolve();
    // The deleted "7:c" was last; with two blocks left, the selection moves to the new last one,
    // "4:b".
    loads()[0].gate.resolve({ configEntry("a", 1), configEntry("b", 4) });
    test::awaitTask(std::move(task));

    EXPECT_EQ(model.selectedConfigEntryID(), "4:b");
    EXPECT_EQ(noticeOf(model), "success: Deleted SSH config host c");
}

TEST_F(ConfigOperationsTest, DeletingAGivenBlockDeletesThatBlockWhateverIsSelected)
{
    AppModel &model = modelAt("/w", { configEntry("a", 1), configEntry("b", 4), configEntry("c", 7) });
    model.setSelectedConfigEntryID("7:c");

    auto task = model.deleteConfigEntry(configEntry("b", 4));
    EXPECT_TRUE(model.isLoadingConfig());
    const SSHConfigMutation &mutation = std::get<0>(applies()[0].arguments);
    ASSERT_TRUE(std::holds_alternative<SSHConfigMutation::Delete>(mutation.change));
    EXPECT_EQ(std::get<SSHConfigMutation::Delete>(mutation.change).entry, configEntry("b", 4));
    applies()[0].gate.resolve();
    loads()[0].gate.resolve({ configEntry("a", 1), configEntry("c", 6) });
    test::awaitTask(std::move(task));

    EXPECT_EQ(model.selectedConfigEntryID(), "6:c") << "the block now at the deleted one's place";
    EXPECT_EQ(noticeOf(model), "success: Deleted SSH config host b");
    EXPECT_FALSE(model.isLoadingConfig());
}

// The list was read again after the sheet showed the block, and the block has changed or gone
// since: nothing is written, and the refusal reads as the writer's own.
TEST_F(ConfigOperationsTest, DeletingABlockTheListNoLongerHoldsWritesNothing)
{
    const QString changed = "The selected Host block was changed on disk since SSH config was loaded.";
    AppModel &model = modelAt("/w", { configEntry("web", 1, "192.0.2.7"), configEntry("db", 5) });

    for (const SSHConfigEntry &shown : { configEntry("web", 1), configEntry("gone", 9) }) {
        SCOPED_TRACE(shown.host().toStdString());
        const auto error = test::errorOf<SSHConfigWriterError>([&] { test::awaitTask(model.deleteConfigEntry(shown)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), changed);
        EXPECT_EQ(noticeOf(model), "danger: Unable to delete SSH config host " + shown.host() + ": " + changed);
        EXPECT_FALSE(model.isLoadingConfig());
    }
    // No storage call was logged for either attempt: the refusal comes before anything is read or
    // written.
    EXPECT_TRUE(fakes.log.calls().filter("configStorage").isEmpty());
    EXPECT_EQ(model.configEntries().size(), 2);
}

// Only a failed load takes the list's place: a failed change is a notice, the list stays.
TEST_F(ConfigOperationsTest, AFailedChangeIsANoticeAndIsPassedOnWithTheListsUnchanged)
{
    struct Case {
        Change change;
        bool failsOnReload;
        QString message;
    };
    // Add, update and delete each fail at apply; the update case instead fails at the reload that
    // follows a successful apply. Delete notices name the host, while add and update notices do
    // not.
    const Case cases[] = {
        { Change::add, false, "Unable to add SSH config host: Permission denied" },
        { Change::update, true, "Unable to update SSH config host: Permission denied" },
        { Change::deletion, false, "Unable to delete SSH config host web: Permission denied" },
        { Change::deletionOfGivenBlock, false, "Unable to delete SSH config host web: Permission denied" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        AppModel &model = modelAt("/w", { configEntry("web", 1) });

        auto task = runChange(model, c.change);
        if (c.failsOnReload) {
            applies().last().gate.resolve();
            loads().last().gate.fail(DiskError {});
        } else {
            applies().last().gate.fail(DiskError {});
        }

        // The failure still reaches the caller after becoming a notice.
        EXPECT_THROW(test::awaitTask(std::move(task)), DiskError);
        EXPECT_EQ(noticeOf(model), "danger: " + c.message);
        // Unlike a failed load, a failed change sets no config error message, so the list is not
        // replaced by an error view.
        EXPECT_EQ(model.configErrorMessage(), std::nullopt);
        EXPECT_EQ(model.configEntries(), QList<SSHConfigEntry> { configEntry("web", 1) });
        EXPECT_FALSE(model.isLoadingConfig());
    }
}

TEST_F(ConfigOperationsTest, ABlockChangedOnDiskIsReportedSoAndTheListShowsTheFileAsItIsNow)
{
    struct Case {
        Change change;
        QString message;
    };
    const QString changed = "The selected Host block was changed on disk since SSH config was loaded.";
    const Case cases[] = {
        { Change::update, "Unable to update SSH config host: " + changed },
        { Change::deletion, "Unable to delete SSH config host web: " + changed },
        { Change::deletionOfGivenBlock, "Unable to delete SSH config host web: " + changed },
        { Change::updateOfRelistedBlock, "Unable to update SSH config host: " + changed },
        { Change::deletionOfRelistedBlock, "Unable to delete SSH config host web: " + changed },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        AppModel &model = modelAt("/w", { configEntry("web", 1), configEntry("db", 5) });
        model.setSelectedConfigEntryID("1:web");

        const std::size_t loadsBefore = loads().count();
        auto task = runChange(model, c.change);
        // The writer reports that the block cannot be found, which every one of the five change
        // paths must handle in the same way.
        applies().last().gate.fail(SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound));
        ASSERT_EQ(loads().count(), loadsBefore + 1) << "the file is read again";
        // Edited and moved down by a line added above it: the selection follows its Host line.
        loads().last().gate.resolve({ configEntry("db", 1), configEntry("web", 4, "192.0.2.7") });

        const auto error = test::errorOf<SSHConfigWriterError>([&] { test::awaitTask(std::move(task)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), changed);
        EXPECT_EQ(noticeOf(model), "danger: " + c.message);
        EXPECT_EQ(model.configErrorMessage(), std::nullopt);
        EXPECT_EQ(model.selectedConfigEntryID(), "4:web");
        ASSERT_TRUE(model.selectedConfigEntry());
        EXPECT_EQ(model.selectedConfigEntry()->hostName(), "192.0.2.7");
        EXPECT_FALSE(model.isLoadingConfig());
    }
}

// After an update or a delete was refused as changed on disk, the user may change the block as the
// list now holds it: the one block of the same file whose Host line names the same patterns.
// Without exactly one such block nothing is read or written.
TEST_F(ConfigOperationsTest, ChangingTheRelistedBlockChangesTheOneBlockOfThatFileUnderTheSameHostLine)
{
    using Kind = SSHConfigWriterError::Kind;
    // The block as the sheet showed it; every case compares the relisted block against this one.
    const SSHConfigEntry shown = configEntry("web", 1);
    const SSHConfigWriterError gone(Kind::hostBlockGone, "web");
    const SSHConfigWriterError twice(Kind::hostBlockRepeated, "web");
    struct Case {
        const char *name;
        QList<SSHConfigEntry> listed;
        std::variant<SSHConfigEntry, SSHConfigWriterError> relisted;
    };
    // A comment on the Host line still matches, and an edited block that moved still matches. A
    // renamed or removed block, or one found only in another file by its ID, gives hostBlockGone.
    // Two matches give hostBlockRepeated.
    const Case cases[] = {
        { "moved and changed", { configEntry("db", 1), configEntry("web", 5, "192.0.2.7") }, configEntry("web", 5, "192.0.2.7") },
        { "a comment added to its Host line", { configEntry("web # eu", 3) }, configEntry("web # eu", 3) },
        { "renamed", { configEntry("webserver", 1), configEntry("db", 5) }, gone },
        { "removed", { configEntry("db", 1) }, gone },
        { "there twice", { configEntry("web", 1, "192.0.2.7"), configEntry("web", 5) }, twice },
        { "only in another file",
          { SSHConfigEntry::assembled("/elsewhere/config:1:web", "web", 1, configEntry("web", 1).fields()) }, gone },
    };
    for (const Case &c : cases) {
        for (const Change change : { Change::updateOfRelistedBlock, Change::deletionOfRelistedBlock }) {
            const bool isUpdate = change == Change::updateOfRelistedBlock;
            SCOPED_TRACE(std::string(c.name) + (isUpdate ? ", update" : ", delete"));
            // The log is cleared for each run, so the "nothing is read or written" check sees only
            // this run's calls.
            fakes.log.clear();
            AppModel &model = modelAt("/w", c.listed);
            const QString failureNotice = isUpdate ? "danger: Unable to update SSH config host: "
                                                   : "danger: Unable to delete SSH config host web: ";

            auto task = runChange(model, change);
            // On a refusal, relistedConfigEntry throws the same error synchronously, and the task
            // fails with it before any storage call.
            if (const auto *refusal = std::get_if<SSHConfigWriterError>(&c.relisted)) {
                EXPECT_EQ(test::errorOf<SSHConfigWriterError>([&] { (void)model.relistedConfigEntry(shown); }),
                          *refusal);
                const auto error = test::errorOf<SSHConfigWriterError>([&] { test::awaitTask(std::move(task)); });
                EXPECT_EQ(error, *refusal);
                EXPECT_EQ(noticeOf(model), failureNotice + refusal->description());
                EXPECT_TRUE(fakes.log.calls().filter("configStorage").isEmpty()) << "nothing is read or written";
                EXPECT_FALSE(model.isLoadingConfig());
                continue;
            }
            const SSHConfigEntry &relisted = std::get<SSHConfigEntry>(c.relisted);
            EXPECT_EQ(model.relistedConfigEntry(shown), relisted);
            // Exactly one apply, and it carries the relisted block rather than the shown one.
            ASSERT_EQ(fakes.log.calls().filter("configStorage.apply").size(), 1);
            const SSHConfigMutation &mutation = std::get<0>(applies().last().arguments);
            if (isUpdate) {
                ASSERT_TRUE(std::holds_alternative<SSHConfigMutation::Update>(mutation.change));
                EXPECT_EQ(std::get<SSHConfigMutation::Update>(mutation.change).entry, relisted);
            } else {
                ASSERT_TRUE(std::holds_alternative<SSHConfigMutation::Delete>(mutation.change));
                EXPECT_EQ(std::get<SSHConfigMutation::Delete>(mutation.change).entry, relisted);
            }
            applies().last().gate.resolve();
            // The reload returns the file as it would now read: unchanged after an update, and
            // without the relisted block after a delete.
            QList<SSHConfigEntry> reloaded = c.listed;
            if (!isUpdate)
                reloaded.removeAll(relisted);
            loads().last().gate.resolve(reloaded);
            test::awaitTask(std::move(task));
            EXPECT_EQ(noticeOf(model),
                      isUpdate ? "success: Updated SSH config host web" : "success: Deleted SSH config host web");
            // An update selects the relisted block's ID. A delete selects the last block left, or
            // nothing, as in the single-block comment case where the list becomes empty.
            EXPECT_EQ(model.selectedConfigEntryID(),
                      isUpdate ? std::optional(relisted.id())
                               : (reloaded.isEmpty() ? std::nullopt : std::optional(reloaded.last().id())));
        }
    }
}

TEST_F(ConfigOperationsTest, ReadOnlyModeRefusesEveryChangeWithTheWarningAndCreatingQuietly)
{
    AppModel &model = modelAt("/w", { configEntry("web", 1) });
    model.setReadOnlyModeEnabled(true);

    for (const Change change :
         { Change::add, Change::update, Change::updateOfRelistedBlock, Change::deletion, Change::deletionOfGivenBlock,
           Change::deletionOfRelistedBlock }) {
        // Cleared before each change, so the warning checked below comes from that change alone.
        model.setNotification(std::nullopt);
        EXPECT_THROW(test::awaitTask(runChange(model, change)), ReadOnlyModeRestrictionError);
        EXPECT_EQ(noticeOf(model), "warning: Operation is unavailable.");
    }
    model.setNotification(std::nullopt);
    // Creating the file is refused with the same warning, but without throwing and without
    // touching the loading state or the error message.
    EXPECT_NO_THROW(test::awaitTask(model.createEmptyConfigFile()));
    EXPECT_EQ(noticeOf(model), "warning: Operation is unavailable.");
    EXPECT_FALSE(model.isLoadingConfig());
    EXPECT_EQ(model.configErrorMessage(), std::nullopt);

    model.setNotification(std::nullopt);
    model.setSelectedConfigEntryID(std::nullopt);
    // With no selection, the delete returns before the read-only check, leaving no notice.
    test::awaitTask(model.deleteSelectedConfigEntry());
    EXPECT_EQ(noticeOf(model), "") << "with nothing selected there is nothing to refuse";
    // No storage call was made anywhere in this test.
    EXPECT_TRUE(fakes.log.calls().filter("configStorage").isEmpty());
}

TEST_F(ConfigOperationsTest, AWorkspaceSwitchDuringTheWriteLeavesTheNewWorkspaceAlone)
{
    AppModel &model = modelAt("/w", { configEntry("web", 1) });

    auto task = model.addConfigHost(saveRequest("db"));
    // The workspace changes while the apply is still pending.
    model.setSSHDirectoryPath("/v");
    applies()[0].gate.resolve();
    test::awaitTask(std::move(task));

    // The write went to the old workspace "/w". Afterwards nothing is reloaded, the selection
    // stays, and no notice is raised, so the new workspace is left untouched.
    EXPECT_EQ(std::get<1>(applies()[0].arguments), "/w");
    EXPECT_EQ(loads().count(), 0u);
    EXPECT_EQ(model.selectedConfigEntryID(), "1:web");
    EXPECT_EQ(noticeOf(model), "");
    EXPECT_FALSE(model.isLoadingConfig());
}

TEST_F(ConfigOperationsTest, CreatingTheFileReloadsAndSelectsTheFirstBlock)
{
    AppModel &model = modelAt("/w");
    model.setConfigFileMissing(true);

    auto task = model.createEmptyConfigFile();
    // The missing state is cleared as soon as the create starts, before the storage call is
    // resolved.
    EXPECT_FALSE(model.isConfigFileMissing());
    fakes.configStorage->calls.createEmptyConfig[0].gate.resolve();
    loads()[0].gate.resolve({ configEntry("a", 1), configEntry("b", 4) });
    test::awaitTask(std::move(task));

    EXPECT_EQ(model.selectedConfigEntryID(), "1:a");
    EXPECT_EQ(noticeOf(model), "success: Created SSH config file");
}

TEST_F(ConfigOperationsTest, AFailedCreateShowsTheMissingStateWithTheErrorAndDoesNotFail)
{
    AppModel &model = modelAt("/w", { configEntry("a", 1) });

    auto task = model.createEmptyConfigFile();
    fakes.configStorage->calls.createEmptyConfig[0].gate.fail(DiskError {});
    // A failed create does not throw. It brings back the missing state with its own error message
    // and empties the list, and it shows no notice.
    EXPECT_NO_THROW(test::awaitTask(std::move(task)));

    EXPECT_TRUE(model.isConfigFileMissing());
    EXPECT_EQ(model.configErrorMessage(), "Unable to create SSH config: Permission denied");
    EXPECT_TRUE(model.configEntries().isEmpty());
    EXPECT_EQ(model.selectedConfigEntryID(), std::nullopt);
    EXPECT_EQ(noticeOf(model), "");
}

TEST_F(ConfigOperationsTest, ShowingTheConfigOpensTheWorkspaceFolderOnlyWhenItExists)
{
    const test::TempWorkspace workspace;
    AppModel &model = modelAt(workspace.path());
    model.revealConfigInFinder();
    // The path "gone" does not exist, so this second reveal must open nothing.
    model.setSSHDirectoryPath(workspace.filePath("gone"));
    model.revealConfigInFinder();
    EXPECT_EQ(fakes.keyActions->openedDirectories, QStringList { workspace.path() });
}
