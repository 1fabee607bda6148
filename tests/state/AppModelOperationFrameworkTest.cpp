/*
 * Tests the shared operation framework of AppModel through AppModelTestProbe. The with*Operation
 * wrappers run a body between a start step and an end step. The start step counts the operation,
 * raises the busy flag and, on request, clears the error line or the missing-file flag; the end
 * step undoes the count even when the body fails. The reload helpers call the fake storages, which
 * record each call with its arguments and a Gate, so a test decides when and how each load lands.
 * A result is stored only if its workspace is still current. Further tests cover workspace
 * comparison, path validation and deferred starts.
 */
#include "ModelTest.h"

#include "AppModelTestProbe.h"
#include "AwaitTask.h"
#include "common/AppError.h"

using namespace velmora;
using test::configEntry;
using test::Gate;
using test::idsOf;
using test::keyItem;

namespace {

class AppModelOperationFrameworkTest : public test::ModelTest { };

// Its fixed description is the text expected after the colon in the error line of a failed reload.
struct ScanError : AppError {
    [[nodiscard]] QString description() const override { return "Permission denied"; }
};

// Finishes with whatever value the gate is resolved to, or throws what it is failed with.
QCoro::Task<int> waitFor(Gate<int> gate) { co_return co_await gate; }

// Pairs first, then the keys that are not complete pairs.
SSHKeyInventory inventory(QList<SSHKeyItem> pairs, QList<SSHKeyItem> others = {}) { return { pairs, others }; }

} // namespace

TEST_F(AppModelOperationFrameworkTest, TheBusyFlagStaysUpUntilTheLastOfOverlappingOperationsEnds)
{
    AppModel &model = createModel();
    model.setKeyErrorMessage("old failure");
    // Exactly two changes are expected: up at the first start and down at the last end; the second
    // start and the first end emit nothing.
    QSignalSpy flagChanges(&model, &AppModel::isLoadingKeysChanged);
    Gate<int> first, second;

    // errorLine makes the start step clear the old error message, checked right after.
    auto firstTask = test::AppModelTestProbe(model).withKeyOperation({ .errorLine = true }, [&] { return waitFor(first); });
    EXPECT_TRUE(model.isLoadingKeys());
    EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
    auto secondTask = test::AppModelTestProbe(model).withKeyOperation({ .errorLine = true }, [&] { return waitFor(second); });
    EXPECT_EQ(model.activeKeyOperationCount(), 2);

    first.resolve(1);
    EXPECT_TRUE(model.isLoadingKeys());
    EXPECT_EQ(model.activeKeyOperationCount(), 1);
    second.resolve(2);
    EXPECT_FALSE(model.isLoadingKeys());
    EXPECT_EQ(model.activeKeyOperationCount(), 0);
    EXPECT_EQ(flagChanges.count(), 2);
    EXPECT_EQ(test::awaitTask(std::move(firstTask)), 1);
    EXPECT_EQ(test::awaitTask(std::move(secondTask)), 2);
}

TEST_F(AppModelOperationFrameworkTest, AFailingBodyStillEndsItsOperationAndPassesItsErrorOn)
{
    AppModel &model = createModel();
    // The missing flag and the old error are set beforehand, so the start step's reset of both is
    // observable.
    model.setConfigFileMissing(true);
    model.setConfigErrorMessage("old failure");
    Gate<int> gate;

    auto task = test::AppModelTestProbe(model).withConfigOperation({ .errorLine = true, .missingFileFlag = true }, [&] { return waitFor(gate); });
    EXPECT_TRUE(model.isLoadingConfig());
    EXPECT_FALSE(model.isConfigFileMissing());
    EXPECT_EQ(model.configErrorMessage(), std::nullopt);

    // Failing the gate runs the end step at once: flag and counter are back before the task is
    // awaited, and awaitTask then rethrows ScanError.
    gate.fail(ScanError {});
    EXPECT_FALSE(model.isLoadingConfig());
    EXPECT_EQ(model.activeConfigOperationCount(), 0);
    EXPECT_THROW(test::awaitTask(std::move(task)), ScanError);
}

TEST_F(AppModelOperationFrameworkTest, WithoutResetTheErrorLineAndMissingFlagStay)
{
    AppModel &model = createModel();
    model.setKnownHostsFileMissing(true);
    model.setKnownHostsErrorMessage("old failure");
    Gate<int> gate;
    // With empty options neither reset happens, so the flag and the old error stay while loading.
    auto task = test::AppModelTestProbe(model).withKnownHostsOperation({}, [&] { return waitFor(gate); });
    EXPECT_TRUE(model.isLoadingKnownHosts());
    EXPECT_TRUE(model.isKnownHostsFileMissing());
    EXPECT_EQ(model.knownHostsErrorMessage(), "old failure");
    gate.resolve(0);
    EXPECT_FALSE(model.isLoadingKnownHosts());
}

TEST_F(AppModelOperationFrameworkTest, AnEndStepWithNothingRunningLeavesTheCounterAtZero)
{
    AppModel &model = createModel();
    QSignalSpy counterChanges(&model, &AppModel::activeKeyOperationCountChanged);
    // With nothing running the counter stays at 0 rather than going negative, and no change signal
    // is emitted.
    test::AppModelTestProbe(model).endKeyOperation();
    EXPECT_EQ(model.activeKeyOperationCount(), 0);
    EXPECT_FALSE(model.isLoadingKeys());
    EXPECT_EQ(counterChanges.count(), 0);
}

TEST_F(AppModelOperationFrameworkTest, AReloadStoresBothKeyListsInTheSortOrderOfItsEnd)
{
    AppModel &model = createModel();
    model.setSSHDirectoryPath("/w");
    model.setSelectedKeyID("/w/keep");

    auto task = test::AppModelTestProbe(model).reloadKeyInventory();
    // The reload asked storage for the current workspace "/w"; the call waits on its gate until
    // resolved.
    EXPECT_EQ(std::get<0>(fakes.keyStorage->calls.loadKeys[0].arguments), "/w");
    // The sort order changes while the load is pending. The result is sorted by the order in force
    // when it lands, so name order gives a, b although b is newer.
    model.setKeySortOrder(SSHKeySortOrder::nameAscending);
    fakes.keyStorage->calls.loadKeys[0].gate.resolve(
        inventory({ keyItem("b", "2024-02-01T00:00:00Z"), keyItem("a", "2024-01-01T00:00:00Z") },
                  { keyItem("z", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) }));
    test::awaitTask(std::move(task));

    EXPECT_EQ(idsOf(model.keys()), QStringList({ "/w/a", "/w/b" }));
    EXPECT_EQ(idsOf(model.otherKeys()), QStringList { "/w/z" });
    // "/w/keep" is not among the loaded keys, yet a plain reload leaves the selection alone.
    EXPECT_EQ(model.selectedKeyID(), "/w/keep") << "the selection is not touched";
}

TEST_F(AppModelOperationFrameworkTest, AReloadThatEndsAfterAWorkspaceSwitchChangesNothing)
{
    AppModel &model = createModel({ keyItem("old", "2024-01-01T00:00:00Z") }, { configEntry("old", 1) });
    model.setSSHDirectoryPath("/w");
    QSignalSpy keyChanges(&model, &AppModel::keysChanged);
    QSignalSpy configChanges(&model, &AppModel::configEntriesChanged);
    QSignalSpy knownHostChanges(&model, &AppModel::knownHostEntriesChanged);

    // Three reloads target "/w" and one targets "/elsewhere", which never was current. The switch
    // to "/v" happens before any of them lands, so all four results are dropped without a signal.
    auto keys = test::AppModelTestProbe(model).reloadKeyInventory();
    auto elsewhere = test::AppModelTestProbe(model).reloadKeyInventory("/elsewhere");
    auto config = test::AppModelTestProbe(model).reloadConfigEntries("/w");
    auto knownHosts = test::AppModelTestProbe(model).reloadKnownHostEntries("/w");
    model.setSSHDirectoryPath("/v");
    fakes.keyStorage->calls.loadKeys[0].gate.resolve(inventory({ keyItem("new", "2024-01-01T00:00:00Z") }));
    fakes.keyStorage->calls.loadKeys[1].gate.resolve(inventory({ keyItem("new", "2024-01-01T00:00:00Z") }));
    fakes.configStorage->calls.loadEntries[0].gate.resolve({ configEntry("new", 1) });
    fakes.knownHostsStorage->calls.loadEntries[0].gate.resolve({ test::knownHostEntry("new", 1) });

    EXPECT_NO_THROW(test::awaitTask(std::move(keys)));
    EXPECT_NO_THROW(test::awaitTask(std::move(elsewhere)));
    EXPECT_NO_THROW(test::awaitTask(std::move(config)));
    EXPECT_NO_THROW(test::awaitTask(std::move(knownHosts)));
    EXPECT_EQ(keyChanges.count() + configChanges.count() + knownHostChanges.count(), 0);
    EXPECT_EQ(idsOf(model.keys()), QStringList { "/w/old" });
}

TEST_F(AppModelOperationFrameworkTest, AFailedReloadPassesTheErrorOnAndChangesNothing)
{
    AppModel &model = createModel({ keyItem("old", "2024-01-01T00:00:00Z") });
    model.setSSHDirectoryPath("/w");
    auto task = test::AppModelTestProbe(model).reloadKeyInventory();
    // Unlike the selection-preserving variant below, a plain reload that fails keeps the old keys
    // and sets no error line.
    fakes.keyStorage->calls.loadKeys[0].gate.fail(ScanError {});
    EXPECT_THROW(test::awaitTask(std::move(task)), ScanError);
    EXPECT_EQ(idsOf(model.keys()), QStringList { "/w/old" });
    EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
}

TEST_F(AppModelOperationFrameworkTest, ConfigAndKnownHostsReloadsKeepTheFileOrderBesideTheSortedList)
{
    AppModel &model = createModel();
    model.setSSHDirectoryPath("/w");
    model.setConfigSortOrder(SSHConfigSortOrder::hostAscending);
    model.setKnownHostsSortOrder(SSHKnownHostSortOrder::hostAscending);

    auto config = test::AppModelTestProbe(model).reloadConfigEntries("/w");
    auto knownHosts = test::AppModelTestProbe(model).reloadKnownHostEntries("/w");
    fakes.configStorage->calls.loadEntries[0].gate.resolve({ configEntry("b", 1), configEntry("a", 3) });
    const QList<SSHKnownHostEntry> file = { test::knownHostEntry("beta", 1), test::knownHostEntry("alpha", 2) };
    fakes.knownHostsStorage->calls.loadEntries[0].gate.resolve(file);
    test::awaitTask(std::move(config));
    test::awaitTask(std::move(knownHosts));

    // The originals keep the file order 1:b, 3:a, while the displayed lists are sorted by host:
    // 3:a, 1:b.
    EXPECT_EQ(idsOf(model.originalConfigEntries()), QStringList({ "1:b", "3:a" }));
    EXPECT_EQ(idsOf(model.configEntries()), QStringList({ "3:a", "1:b" }));
    EXPECT_EQ(model.originalKnownHostEntries(), file);
    EXPECT_EQ(idsOf(model.knownHostEntries()), QStringList({ file[1].id(), file[0].id() }));
}

TEST_F(AppModelOperationFrameworkTest, AReloadPreservingTheSelectionSelectsTheKeyOrTheFirstDisplayedOne)
{
    AppModel &model = createModel();
    model.setSSHDirectoryPath("/w");
    const SSHKeyInventory keys = inventory({ keyItem("work", "2024-02-01T00:00:00Z"), keyItem("home", "2024-01-01T00:00:00Z") });

    struct Case {
        QString keyID;
        QString searchText;
        SSHKeyInventory loaded;
        std::optional<QString> selected;
    };
    // Loaded keys show newest first as work, home. A present ID is kept (home); a gone ID gives
    // the first displayed key (work). Under search "hm" work is hidden and home is shown, so home
    // is chosen. An empty load leaves nothing to select.
    const Case cases[] = {
        { "/w/home", "", keys, "/w/home" },
        { "/w/gone", "", keys, "/w/work" },
        { "/w/work", "hm", keys, "/w/home" },
        { "/w/work", "", {}, std::nullopt },
    };
    for (const Case &c : cases) {
        model.setSearchText(c.searchText);
        auto task = test::AppModelTestProbe(model).reloadKeyInventoryPreservingSelection(c.keyID, "/w", "Renamed key, but could not refresh SSH keys");
        // Each case starts a new load call, appended to the recorded calls, so the latest one is
        // resolved.
        fakes.keyStorage->calls.loadKeys.last().gate.resolve(c.loaded);
        test::awaitTask(std::move(task));
        EXPECT_EQ(model.selectedKeyID(), c.selected) << c.keyID.toStdString() << " " << c.searchText.toStdString();
    }
}

TEST_F(AppModelOperationFrameworkTest, AFailedReloadPreservingTheSelectionEmptiesTheKeysAndExplains)
{
    AppModel &model = createModel({ keyItem("a", "2024-01-01T00:00:00Z") });
    model.setSSHDirectoryPath("/w");
    model.setOtherKeys({ keyItem("b", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) });

    auto task = test::AppModelTestProbe(model).reloadKeyInventoryPreservingSelection("/w/a", "/w", "Renamed key, but could not refresh SSH keys");
    // On failure both key lists are emptied and the selection cleared. The error line is the given
    // message, ": ", then the error's description.
    fakes.keyStorage->calls.loadKeys[0].gate.fail(ScanError {});

    EXPECT_THROW(test::awaitTask(std::move(task)), ScanError);
    EXPECT_TRUE(model.keys().isEmpty());
    EXPECT_TRUE(model.otherKeys().isEmpty());
    EXPECT_EQ(model.selectedKeyID(), std::nullopt);
    EXPECT_EQ(model.keyErrorMessage(), "Renamed key, but could not refresh SSH keys: Permission denied");
}

TEST_F(AppModelOperationFrameworkTest, AFailedReloadPreservingTheSelectionAfterASwitchIsDroppedSilently)
{
    AppModel &model = createModel({ keyItem("a", "2024-01-01T00:00:00Z") });
    model.setSSHDirectoryPath("/w");
    auto task = test::AppModelTestProbe(model).reloadKeyInventoryPreservingSelection("/w/a", "/w", "Duplicated key, but could not refresh SSH keys");
    // The workspace switches before the load fails, so the failure is dropped: no throw, no error
    // line, and lists and selection stay as they were.
    model.setSSHDirectoryPath("/v");
    fakes.keyStorage->calls.loadKeys[0].gate.fail(ScanError {});

    EXPECT_NO_THROW(test::awaitTask(std::move(task)));
    EXPECT_EQ(idsOf(model.keys()), QStringList { "/w/a" });
    EXPECT_EQ(model.selectedKeyID(), "/w/a");
    EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
}

TEST_F(AppModelOperationFrameworkTest, TheSameWorkspaceTestComparesTextUnderCanonicalEquivalence)
{
    AppModel &model = createModel();
    model.setSSHDirectoryPath(QString::fromUtf8("/home/Jos\u00e9/.ssh"));
    // Precomposed "é" and "e" followed by a combining acute are canonically equivalent and match;
    // a plain "e" does not, so accents are not simply stripped.
    EXPECT_TRUE(test::AppModelTestProbe(model).isCurrentWorkspace(QString::fromUtf8("/home/Jose\u0301/.ssh")));
    EXPECT_FALSE(test::AppModelTestProbe(model).isCurrentWorkspace(QString::fromUtf8("/home/Jose/.ssh")));
}

TEST_F(AppModelOperationFrameworkTest, ValidationHandsBackTheNormalisedPathOrTheValidatorsError)
{
    AppModel &model = createModel();
    // A valid path comes back without its trailing slash.
    EXPECT_EQ(test::AppModelTestProbe(model).validateWorkspaceDirectory("/srv/keys/"), "/srv/keys");
    // Once the fake validator holds a refusal, validation throws that error instead of returning a
    // path.
    fakes.workspaceValidator->refusal =
        SSHWorkspaceDirectoryError(SSHWorkspaceDirectoryError::Kind::directoryMissing, "~/gone");
    EXPECT_THROW((void)test::AppModelTestProbe(model).validateWorkspaceDirectory("~/gone"), SSHWorkspaceDirectoryError);
}

TEST_F(AppModelOperationFrameworkTest, AnOperationStartedForTheNextTurnRunsOnlyThenAndItsFailureEndsThere)
{
    AppModel &model = createModel();
    Gate<int> gate;
    int started = 0;
    test::AppModelTestProbe(model).startOnNextTurn([&]() -> QCoro::Task<void> {
        ++started;
        return test::AppModelTestProbe(model).withKeyOperation({ .errorLine = true }, [&] { return waitFor(gate); }).then([](int) { });
    });
    // Nothing runs until the event loop takes its next turn.
    EXPECT_EQ(started, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(model.isLoadingKeys());
    // The body's failure is not thrown to whoever fails the gate, and the end step still lowers
    // the busy flag.
    EXPECT_NO_THROW(gate.fail(ScanError {}));
    EXPECT_FALSE(model.isLoadingKeys());
}
