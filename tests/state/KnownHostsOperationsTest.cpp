/*
 * Drives AppModel's known_hosts operations against recording fakes. Each storage call is stored
 * with its arguments and a gate that the test resolves or fails by hand. A typical test starts an
 * operation's task, checks the state while it waits, opens the pending gate, then awaits the task
 * and checks selection, notices, error text and which storage calls were made. A successful change
 * is followed by a reload through loadEntries, so that second gate must also be resolved before
 * the task can finish. The tests also cover workspace switches while a task waits, read-only mode,
 * and how the selection moves after loads and deletes.
 */
#include "ModelTest.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "TempWorkspace.h"
#include "common/AppError.h"
#include "known_hosts/SSHKnownHostsError.h"

#include <QTest>

using namespace velmora;
using test::idsOf;
using test::knownHostEntry;
using test::noticeOf;

namespace {

// The fixed description lets the tests check the exact prefixed messages that the model builds
// from a failure.
struct DiskError : AppError {
    [[nodiscard]] QString description() const override { return "Permission denied"; }
};

class KnownHostsOperationsTest : public test::ModelTest {
protected:
    // The directory must be in the settings before createModel so the model starts in that
    // workspace. Current and original entries are both seeded so the model begins as if that list
    // had already been read.
    AppModel &modelAt(const QString &path, QList<SSHKnownHostEntry> entries = {})
    {
        fakes.settings->values.insert("sshDirectoryPath", path);
        AppModel &model = createModel();
        model.setOriginalKnownHostEntries(entries);
        model.setKnownHostEntries(entries);
        return model;
    }

    // Each recorded load holds a gate. The load stays pending until the test resolves or fails
    // that gate.
    auto &loads() { return fakes.knownHostsStorage->calls.loadEntries; }
};

// Five entries, three of them found by the search "web".
QList<SSHKnownHostEntry> fiveHosts()
{
    // Separate calls build equal entries, which lets the tests compare ids taken from different
    // calls.
    return { knownHostEntry("web1", 1), knownHostEntry("db", 2), knownHostEntry("web2", 3), knownHostEntry("mail", 4),
             knownHostEntry("web3", 5) };
}

QList<SSHScannedHostKey> twoKeys()
{
    // Each scanned key holds a known_hosts line, a key type and a fingerprint. The fingerprints
    // are what the add notices list.
    return { { "example.org ssh-ed25519 AAAAone", "ED25519", "SHA256:one" },
             { "example.org ecdsa-sha2-nistp256 AAAAtwo", "ECDSA", "SHA256:two" } };
}

} // namespace

TEST_F(KnownHostsOperationsTest, AMissingFileShowsTheMissingStateAndIsLoadedAgainNextTime)
{
    AppModel &model = modelAt("/w", fiveHosts());
    model.setSelectedKnownHostEntryID(fiveHosts()[0].id());

    // Loading is flagged as soon as the task starts, before the storage answers.
    auto task = model.loadKnownHostsIfNeeded();
    EXPECT_TRUE(model.isLoadingKnownHosts());
    // A missing file is not treated as an error. The list, the original list and the selection are
    // all cleared, and no message is set.
    loads()[0].gate.fail(SSHKnownHostsError::fileMissing());
    test::awaitTask(std::move(task));

    EXPECT_TRUE(model.isKnownHostsFileMissing());
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);
    EXPECT_TRUE(model.knownHostEntries().isEmpty());
    EXPECT_TRUE(model.originalKnownHostEntries().isEmpty());
    EXPECT_EQ(model.selectedKnownHostEntryID(), std::nullopt);
    EXPECT_FALSE(model.isLoadingKnownHosts());

    // The failed load recorded no loaded directory, so this call reads again, and it clears the
    // missing flag as soon as it starts.
    auto again = model.loadKnownHostsIfNeeded();
    EXPECT_FALSE(model.isKnownHostsFileMissing());
    loads()[1].gate.resolve(fiveHosts());
    test::awaitTask(std::move(again));
    // The failure cleared the selection, so the load selects the first entry.
    EXPECT_EQ(model.selectedKnownHostEntryID(), fiveHosts()[0].id());
    EXPECT_EQ(model.loadedKnownHostsDirectoryPath(), "/w");

    // The loaded directory is now "/w", so this call returns without a third read.
    test::awaitTask(model.loadKnownHostsIfNeeded());
    EXPECT_EQ(loads().count(), 2u);
}

TEST_F(KnownHostsOperationsTest, OtherLoadFailuresAreReportedBehindThePrefix)
{
    AppModel &model = modelAt("/w", fiveHosts());

    auto task = model.loadKnownHostsIfNeeded();
    loads()[0].gate.fail(DiskError {});
    test::awaitTask(std::move(task));

    // Any failure other than a missing file is shown as "Unable to load known_hosts: " followed by
    // the error's description, and no directory counts as loaded.
    EXPECT_EQ(model.knownHostsErrorMessage(), "Unable to load known_hosts: Permission denied");
    EXPECT_FALSE(model.isKnownHostsFileMissing());
    EXPECT_TRUE(model.knownHostEntries().isEmpty());
    EXPECT_EQ(model.loadedKnownHostsDirectoryPath(), std::nullopt);
}

TEST_F(KnownHostsOperationsTest, ALoadKeepsTheSelectionTheSearchStillShowsElseSelectsTheFirstShown)
{
    struct Case {
        QString selected;
        QString selectedAfter;
    };
    const Case cases[] = {
        { fiveHosts()[2].id(), fiveHosts()[2].id() },
        { fiveHosts()[1].id(), fiveHosts()[0].id() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        AppModel &model = modelAt("/w");
        model.setKnownHostsSearchText("web");
        model.setSelectedKnownHostEntryID(c.selected);
        // loadKnownHosts returns no task, so the test polls for up to 5000 ms until a load is
        // pending.
        model.loadKnownHosts();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loads().count() > 0 && loads().last().gate.isPending(); }, 5000));
        loads().last().gate.resolve(fiveHosts());
        // The selection is checked right after the gate opens, without awaiting anything.
        EXPECT_EQ(model.selectedKnownHostEntryID(), c.selectedAfter);
    }
}

TEST_F(KnownHostsOperationsTest, AScanReturnsTheKeysFoundAndChangesNothing)
{
    AppModel &model = modelAt("/w", fiveHosts());
    model.setKnownHostsFileMissing(true);
    auto &scans = fakes.knownHostsStorage->calls.scanHost;

    // The host is passed to storage as typed, spaces included, together with the port.
    auto task = model.scanKnownHost(" example.org ", 2222);
    EXPECT_EQ(scans.last().arguments, std::make_tuple(QString(" example.org "), 2222));
    EXPECT_TRUE(model.isLoadingKnownHosts());
    scans.last().gate.resolve(twoKeys());

    EXPECT_EQ(test::awaitTask(std::move(task)), twoKeys());
    EXPECT_FALSE(model.isLoadingKnownHosts());
    // A scan only reports keys and writes nothing, so the missing flag stays set, no other storage
    // call is made and no notice is shown.
    EXPECT_TRUE(model.isKnownHostsFileMissing()) << "nothing was written";
    EXPECT_EQ(fakes.log.calls(), QStringList { "knownHostsStorage.scanHost" });
    EXPECT_EQ(noticeOf(model), "");
}

TEST_F(KnownHostsOperationsTest, AddingNamesTheFingerprintsOfTheKeysAddedForTheHostAsTyped)
{
    struct Case {
        QList<SSHScannedHostKey> added;
        QString notice;
    };
    // No keys added gives the "already in known_hosts" notice. One key uses the singular "host
    // key", and several list their fingerprints joined by ", ". The host appears as typed, spaces
    // included.
    const Case cases[] = {
        { {}, "Host keys for  example.org  are already in known_hosts" },
        { twoKeys().mid(1), "Added 1 host key for  example.org : SHA256:two" },
        { twoKeys(), "Added 2 host keys for  example.org : SHA256:one, SHA256:two" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        AppModel &model = modelAt("/w");
        model.setConfigBackupLimit(2);
        auto &additions = fakes.knownHostsStorage->calls.addHostKeys;

        auto task = model.addKnownHostKeys(" example.org ", twoKeys());
        // All offered keys go to storage along with the workspace and the backup limit set just
        // before the call.
        EXPECT_EQ(additions.last().arguments, std::make_tuple(twoKeys(), QString("/w"), 2));
        additions.last().gate.resolve(c.added);
        // After adding, the list is read again, and the entry for example.org is selected even
        // though the host was typed with spaces.
        loads().last().gate.resolve({ knownHostEntry("a", 1), knownHostEntry("example.org", 2) });
        test::awaitTask(std::move(task));

        EXPECT_EQ(model.selectedKnownHostEntryID(), knownHostEntry("example.org", 2).id());
        EXPECT_EQ(noticeOf(model), "success: " + c.notice);
    }
}

TEST_F(KnownHostsOperationsTest, AScanTheStorageRefusesIsPassedToTheSheetWithoutAMessage)
{
    AppModel &model = modelAt("/w");
    fakes.knownHostsStorage->calls.scanHost.failWith(SSHKnownHostsError::invalidPortToScan());

    // The refusal reaches the caller as the same error. No message is set and no reload happens.
    // Port 70000 is above the TCP maximum of 65535.
    EXPECT_EQ(test::errorOf<SSHKnownHostsError>([&] { (void)test::awaitTask(model.scanKnownHost("web", 70000)); }),
              SSHKnownHostsError::invalidPortToScan());
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);
    EXPECT_EQ(loads().count(), 0u);
    EXPECT_FALSE(model.isLoadingKnownHosts());
}

TEST_F(KnownHostsOperationsTest, DeletingUnderASearchSelectsTheNextEntryTheSearchShows)
{
    AppModel &model = modelAt("/w", fiveHosts());
    model.setKnownHostsSearchText("web");
    // With the search on, web1, web2 and web3 are shown, and web2 is the second of them.
    model.setSelectedKnownHostEntryID(fiveHosts()[2].id());

    auto task = model.deleteSelectedKnownHostEntry();
    EXPECT_EQ(std::get<0>(fakes.knownHostsStorage->calls.deleteEntry[0].arguments), fiveHosts()[2]);
    fakes.knownHostsStorage->calls.deleteEntry[0].gate.resolve();
    const QList<SSHKnownHostEntry> remaining = { knownHostEntry("web1", 1), knownHostEntry("db", 2),
                                                 knownHostEntry("mail", 3), knownHostEntry("web3", 4) };
    loads()[0].gate.resolve(remaining);
    test::awaitTask(std::move(task));

    // After the reload, web1 and web3 are shown. The selection takes the second shown place, which
    // is now web3, not db, which sits at web2's old index in the full list.
    EXPECT_EQ(model.selectedKnownHostEntryID(), remaining[3].id()) << "second of the two shown, not db";
    EXPECT_EQ(noticeOf(model), "success: Removed web2 from known_hosts");
}

TEST_F(KnownHostsOperationsTest, DeletingAGivenEntryRemovesThatEntryWhateverIsSelected)
{
    AppModel &model = modelAt("/w", fiveHosts());
    model.setSelectedKnownHostEntryID(fiveHosts()[4].id());

    auto task = model.deleteKnownHostEntry(fiveHosts()[1]);
    // Deleting a given entry flags loading just as deleting the selection does.
    EXPECT_TRUE(model.isLoadingKnownHosts());
    EXPECT_EQ(std::get<0>(fakes.knownHostsStorage->calls.deleteEntry[0].arguments), fiveHosts()[1]);
    fakes.knownHostsStorage->calls.deleteEntry[0].gate.resolve();
    const QList<SSHKnownHostEntry> remaining = { knownHostEntry("web1", 1), knownHostEntry("web2", 2),
                                                 knownHostEntry("mail", 3), knownHostEntry("web3", 4) };
    loads()[0].gate.resolve(remaining);
    test::awaitTask(std::move(task));

    // Although web3 was selected, the selection moves to index 1 of the new list, where db used to
    // be. That entry is now web2.
    EXPECT_EQ(model.selectedKnownHostEntryID(), remaining[1].id()) << "the entry now at the removed one's place";
    EXPECT_EQ(noticeOf(model), "success: Removed db from known_hosts");
    EXPECT_FALSE(model.isLoadingKnownHosts());

    // An entry the list no longer holds as it is, read again after it was shown: nothing is written.
    SSHKnownHostEntry::Fields changed = remaining[0].fields();
    changed.comment = "rotated";
    changed.rawLine += " rotated";
    // db is gone, and the changed copy of web1 differs in comment and raw line. Both fail with
    // entryNotFound before storage is called, so the delete count stays at 1.
    for (const SSHKnownHostEntry &shown : { fiveHosts()[1], SSHKnownHostEntry(changed) }) {
        EXPECT_EQ(test::errorOf<SSHKnownHostsError>([&] { test::awaitTask(model.deleteKnownHostEntry(shown)); }),
                  SSHKnownHostsError::entryNotFound());
        EXPECT_FALSE(model.isLoadingKnownHosts());
    }
    EXPECT_EQ(fakes.knownHostsStorage->calls.deleteEntry.count(), 1u);
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);
}

TEST_F(KnownHostsOperationsTest, AFailedDeleteIsPassedToTheSheetAndReloadsNothing)
{
    AppModel &model = modelAt("/w", fiveHosts());
    model.setSelectedKnownHostEntryID(fiveHosts()[4].id());

    auto task = model.deleteSelectedKnownHostEntry();
    fakes.knownHostsStorage->calls.deleteEntry[0].gate.fail(SSHKnownHostsError::entryNotFound());

    // The storage error is rethrown unchanged. With no reload, the list and the selection stay as
    // they were.
    EXPECT_THROW(test::awaitTask(std::move(task)), SSHKnownHostsError);
    EXPECT_EQ(loads().count(), 0u);
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);
    EXPECT_EQ(model.selectedKnownHostEntryID(), fiveHosts()[4].id());
}

TEST_F(KnownHostsOperationsTest, CreatingTheFileClearsTheMissingStateAndAnnouncesIt)
{
    AppModel &model = modelAt("/w");
    model.setKnownHostsFileMissing(true);

    auto task = model.createEmptyKnownHostsFile();
    // The missing flag clears as soon as creation starts, not after the storage answers.
    EXPECT_FALSE(model.isKnownHostsFileMissing());
    fakes.knownHostsStorage->calls.createEmptyKnownHosts[0].gate.resolve();
    // The reload after creating returns no entries, so nothing can be selected.
    loads()[0].gate.resolve({});
    test::awaitTask(std::move(task));

    EXPECT_EQ(model.selectedKnownHostEntryID(), std::nullopt);
    EXPECT_EQ(noticeOf(model), "success: Created known_hosts file");
    // Creating reads the list but does not record a loaded directory, so the next visit reads it
    // again.
    EXPECT_EQ(model.loadedKnownHostsDirectoryPath(), std::nullopt) << "a later visit loads again";
}

TEST_F(KnownHostsOperationsTest, AFailedCreateIsReportedInItsOwnWorkspaceOnlyAndNeverFails)
{
    AppModel &model = modelAt("/w");
    auto &creates = fakes.knownHostsStorage->calls.createEmptyKnownHosts;

    auto task = model.createEmptyKnownHostsFile();
    creates[0].gate.fail(DiskError {});
    EXPECT_NO_THROW(test::awaitTask(std::move(task)));
    // The failure becomes a message inside the model, and the task itself completes normally.
    EXPECT_EQ(model.knownHostsErrorMessage(), "Unable to create known_hosts: Permission denied");

    auto elsewhere = model.createEmptyKnownHostsFile();
    // The workspace changes before the failure arrives, so its message must not appear in the new
    // workspace. The message is cleared first to show that nothing sets it again.
    model.setSSHDirectoryPath("/v");
    model.setKnownHostsErrorMessage(std::nullopt);
    creates[1].gate.fail(DiskError {});
    EXPECT_NO_THROW(test::awaitTask(std::move(elsewhere)));
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);

    // Nor does a success reach the workspace switched to while the list was read.
    auto switchedDuringReload = model.createEmptyKnownHostsFile();
    creates[2].gate.resolve();
    model.setSSHDirectoryPath("/u");
    // This is the first recorded load, because the two failed creates read nothing. The switch to
    // "/u" happens before the list arrives, so neither the notice nor the selection is applied.
    loads()[0].gate.resolve({ knownHostEntry("a", 1) });
    test::awaitTask(std::move(switchedDuringReload));
    EXPECT_EQ(noticeOf(model), "");
    EXPECT_EQ(model.selectedKnownHostEntryID(), std::nullopt);
}

TEST_F(KnownHostsOperationsTest, ReadOnlyModeRefusesChangesButCopiesStillWork)
{
    AppModel &model = modelAt("/w", fiveHosts());
    model.setReadOnlyModeEnabled(true);
    model.setSelectedKnownHostEntryID(fiveHosts()[0].id());

    // Creating does not throw in read-only mode. It shows a warning notice instead.
    EXPECT_NO_THROW(test::awaitTask(model.createEmptyKnownHostsFile()));
    EXPECT_EQ(noticeOf(model), "warning: Operation is unavailable.");
    // The result is empty when the awaited task did not throw a ReadOnlyModeRestrictionError.
    const auto refusalOf = [](auto task) {
        return test::errorOf<ReadOnlyModeRestrictionError>([&] { (void)test::awaitTask(std::move(task)); });
    };
    // All four tasks are refused without reaching storage, which the filtered call log checks
    // below.
    for (const auto &refusal : { refusalOf(model.deleteSelectedKnownHostEntry()),
                                 refusalOf(model.deleteKnownHostEntry(fiveHosts()[1])),
                                 refusalOf(model.scanKnownHost("web", 22)),
                                 refusalOf(model.addKnownHostKeys("web", twoKeys())) }) {
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->description(), "Operation is unavailable. Exit Read-only mode to perform it.");
    }
    EXPECT_TRUE(fakes.log.calls().filter("knownHostsStorage").isEmpty());
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);

    SSHKnownHostEntry::Fields fields = knownHostEntry("web", 7).fields();
    // The raw line carries a marker and uneven spacing, so the copy below must reproduce the line
    // exactly.
    fields.rawLine = "@cert-authority  web   ssh-ed25519 AAAAweb  ops key";
    const SSHKnownHostEntry marked(fields);
    model.copyKnownHostFingerprint(marked);
    EXPECT_EQ(noticeOf(model), "success: Host fingerprint copied to the clipboard");
    model.copyKnownHostPublicKeyLine(marked);
    EXPECT_EQ(noticeOf(model), "success: known_hosts entry copied to the clipboard");
    ASSERT_EQ(fakes.keyActions->copies.size(), 2);
    EXPECT_EQ(fakes.keyActions->copies[0].text, "SHA256:web");
    EXPECT_EQ(fakes.keyActions->copies[1].text, marked.rawLine());
    // No clear-after delay is passed for the copied line, so the clipboard is not scheduled to be
    // cleared.
    EXPECT_EQ(fakes.keyActions->copies[1].clearAfterSeconds, std::nullopt);
}

TEST_F(KnownHostsOperationsTest, ShowingKnownHostsSelectsTheFileOrOpensTheFolderWithoutIt)
{
    const test::TempWorkspace workspace;
    AppModel &model = modelAt(workspace.path());
    // With no known_hosts file, the folder is opened. After the file is written, the second call
    // reveals the file itself. Each action happens exactly once.
    model.revealKnownHostsInFinder();
    workspace.write("known_hosts", "");
    model.revealKnownHostsInFinder();

    EXPECT_EQ(fakes.keyActions->openedDirectories, QStringList { workspace.path() });
    EXPECT_EQ(fakes.keyActions->revealed, QStringList { workspace.filePath("known_hosts") });
}
