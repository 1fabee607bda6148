/*
 * Tests the model's key operations against fake services whose calls wait on gates the test
 * resolves or fails. This lets the tests check state in the middle of an operation as well as the
 * result. They cover loading and its failures, a load overtaken by a workspace switch, copying
 * with confirmation and clipboard clearing, read-only mode, and delete, rename, duplicate,
 * generate and passphrase changes with the reload after each. They also cover undoing a rename the
 * SSH config cannot follow. createWorkspaceModel gives most tests a workspace "/w" with keys a, b
 * and c, an agent that answers at once and an empty call log.
 */
#include "ModelTest.h"

#include "AwaitTask.h"
#include "KeyRenameRecoveryError.h"
#include "TempWorkspace.h"
#include "common/AppError.h"
#include "config/PreferenceValues.h"
#include "keys/SSHKeyFileActionError.h"

#include <QCoreApplication>

#include <functional>

using namespace velmora;
using test::idsOf;
using test::keyItem;
using test::noticeOf;

namespace {

// A storage failure whose description is its text. The default "Permission denied" is the text
// embedded in many expected notices and error lines.
struct StorageError : AppError {
    explicit StorageError(QString text = "Permission denied")
        : text(std::move(text))
    {
    }
    [[nodiscard]] QString description() const override { return text; }
    QString text;
};

// A generation request with an empty comment and an empty optional last field, used where only
// success or failure matters.
const SSHKeyGenerationRequest newKey { "new", SSHKeyGenerationType::ed25519, "", std::nullopt };

// The complete pairs come first and the other keys second, matching the two lists a load fills.
SSHKeyInventory inventory(QList<SSHKeyItem> pairs, QList<SSHKeyItem> others = {}) { return { pairs, others }; }

// The dates order the keys a, b, c from newest to oldest, which is the order the shown list is
// expected in.
const SSHKeyItem keyA = keyItem("a", "2024-03-01T00:00:00Z");
const SSHKeyItem keyB = keyItem("b", "2024-02-01T00:00:00Z");
const SSHKeyItem keyC = keyItem("c", "2024-01-01T00:00:00Z");

class KeyOperationsTest : public test::ModelTest {
protected:
    // A workspace "/w" showing the pairs a, b and c (newest first), with a selected; the agent
    // answers at once, and the call log starts empty.
    AppModel &createWorkspaceModel()
    {
        AppModel &model = createModel({ keyA, keyB, keyC });
        model.setSSHDirectoryPath("/w");
        // The agent reports a's fingerprint as loaded. After a successful load this should appear
        // as loadedAgentFingerprints.
        fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> { "SHA256:a" });
        // Clears the calls made while the model was set up, so tests see only the calls their own
        // operation makes.
        fakes.log.clear();
        return model;
    }
};

} // namespace

// Traces one load from start to finish, then checks that a second IfNeeded call for the same
// folder is skipped.
TEST_F(KeyOperationsTest, ALoadFillsBothListsKeepsTheSelectionAndIsSkippedOnceRecorded)
{
    AppModel &model = createModel({ keyA });
    model.setSSHDirectoryPath("/w");
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> { "SHA256:a" });

    auto task = model.loadKeysIfNeeded();
    // The read has not been answered, so the model is still loading.
    EXPECT_TRUE(model.isLoadingKeys());
    EXPECT_EQ(std::get<0>(fakes.keyStorage->calls.loadKeys[0].arguments), "/w");
    const SSHKeyItem other = keyItem("o", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey);
    // Answered in the order c, a. The check below shows the model reorders them newest first, as a
    // then c.
    fakes.keyStorage->calls.loadKeys[0].gate.resolve(inventory({ keyC, keyA }, { other }));
    test::awaitTask(std::move(task));

    EXPECT_EQ(idsOf(model.keys()), QStringList({ "/w/a", "/w/c" }));
    EXPECT_EQ(idsOf(model.otherKeys()), QStringList { "/w/o" });
    // a was already selected and is still in the list, so the selection is kept.
    EXPECT_EQ(model.selectedKeyID(), "/w/a");
    EXPECT_EQ(model.loadedAgentFingerprints(), QSet<QString> { "SHA256:a" });
    EXPECT_EQ(model.loadedKeysDirectoryPath(), "/w");
    EXPECT_FALSE(model.isLoadingKeys());

    // "/w" is recorded as loaded, so no second storage read happens.
    test::awaitTask(model.loadKeysIfNeeded());
    EXPECT_EQ(fakes.keyStorage->calls.loadKeys.count(), 1u);
}

TEST_F(KeyOperationsTest, AFailedLoadEmptiesTheListsExplainsAndIsTriedAgain)
{
    const SSHWorkspaceDirectoryError missing(SSHWorkspaceDirectoryError::Kind::directoryMissing, "/w");
    struct Case {
        const char *name;
        std::function<void(test::FakeServices &)> fail;
        QString errorLine;
    };
    // One failure comes from the folder check before any scan, the other from the scan itself.
    // Both reach the error line with the same prefix.
    const Case cases[] = {
        { "refused folder", [&](test::FakeServices &f) { f.workspaceValidator->refusal = missing; },
          "Unable to load SSH keys: " + missing.description() },
        { "failed scan", [](test::FakeServices &f) { f.keyStorage->calls.loadKeys.failWith(StorageError {}); },
          "Unable to load SSH keys: Permission denied" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppModel &model = createWorkspaceModel();
        c.fail(fakes);

        test::awaitTask(model.loadKeysIfNeeded());
        // A failed load empties the list and clears the selection instead of keeping stale keys.
        EXPECT_TRUE(model.keys().isEmpty());
        EXPECT_EQ(model.selectedKeyID(), std::nullopt);
        EXPECT_EQ(model.keyErrorMessage(), c.errorLine);
        // Nothing is recorded as loaded, so the next IfNeeded call tries again, as the retry below
        // shows.
        EXPECT_EQ(model.loadedKeysDirectoryPath(), std::nullopt);
        EXPECT_FALSE(model.isLoadingKeys());

        // Removes the refusal and answers the scan with b, so the retry succeeds and clears the
        // error line.
        fakes.workspaceValidator->refusal.reset();
        fakes.keyStorage->calls.loadKeys.answerWith(inventory({ keyB }));
        test::awaitTask(model.loadKeysIfNeeded());
        EXPECT_EQ(model.loadedKeysDirectoryPath(), "/w");
        EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
        fakes.keyStorage->calls.loadKeys.answerLater();
    }
}

// A "/w" scan that finishes after a switch to "/v" must not overwrite the "/v" list or record a
// loaded folder. Only a successful scan re-picks the selection.
TEST_F(KeyOperationsTest, AScanThatEndsAfterAWorkspaceSwitchIsDroppedButTheSelectionIsRePicked)
{
    // The last argument puts this key in "/v", so its ID is "/v/v".
    const SSHKeyItem elsewhere = keyItem("v", "2024-01-01T00:00:00Z", SSHKeyKind::completePair, "/v");
    for (const bool scanFails : { false, true }) {
        SCOPED_TRACE(scanFails ? "failed scan" : "finished scan");
        AppModel &model = createWorkspaceModel();
        model.setSelectedKeyID("/w/b");

        auto task = model.loadKeysIfNeeded();
        // The switch and the new list arrive while the "/w" scan is still waiting on its gate.
        model.setSSHDirectoryPath("/v");
        model.setKeys({ elsewhere });
        if (scanFails)
            fakes.keyStorage->calls.loadKeys.last().gate.fail(StorageError {});
        else
            fakes.keyStorage->calls.loadKeys.last().gate.resolve(inventory({ keyA, keyB }));
        test::awaitTask(std::move(task));

        // The late "/w" result is dropped, whether it succeeded or failed, and it leaves no error
        // line behind.
        EXPECT_EQ(idsOf(model.keys()), QStringList { "/v/v" });
        EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
        EXPECT_EQ(model.loadedKeysDirectoryPath(), std::nullopt);
        // On success the selection step runs and "/w/b" is not in the list, so the first shown
        // key, "/v/v", is picked.
        EXPECT_EQ(model.selectedKeyID(), scanFails ? std::optional<QString>("/w/b") : "/v/v")
            << "a failed scan ends before the selection step";
    }
}

// loadKeys returns before starting. processEvents runs the turn on which the read begins.
TEST_F(KeyOperationsTest, LoadKeysStartsTheLoadOnTheNextTurn)
{
    AppModel &model = createWorkspaceModel();
    model.loadKeys();
    EXPECT_EQ(fakes.keyStorage->calls.loadKeys.count(), 0u);
    QCoreApplication::processEvents();
    ASSERT_EQ(fakes.keyStorage->calls.loadKeys.count(), 1u);
    fakes.keyStorage->calls.loadKeys[0].gate.resolve(inventory({ keyB }));
    // The agent answers at once, so the load has finished and recorded "/w" by the time resolve
    // returns.
    EXPECT_EQ(model.loadedKeysDirectoryPath(), "/w");
}

TEST_F(KeyOperationsTest, CopiesAnnounceThemselvesOrExplainWhatWasMissing)
{
    AppModel &model = createWorkspaceModel();
    // Turns off the question before a private key copy, so copyPrivateKey below goes straight to
    // the read.
    model.setConfirmPrivateKeyCopy(false);

    fakes.keyStorage->calls.publicKeyContents.answerWith(QString("ssh-ed25519 AAAA a\n"));
    test::awaitTask(model.copyPublicKey(keyA));
    ASSERT_EQ(fakes.keyActions->copies.size(), 1);
    EXPECT_EQ(fakes.keyActions->copies[0].text, "ssh-ed25519 AAAA a\n");
    // A public key copy sets no clearing delay.
    EXPECT_EQ(fakes.keyActions->copies[0].clearAfterSeconds, std::nullopt);
    EXPECT_EQ(noticeOf(model), "success: Public key was copied to the clipboard");

    // A failed copy is a notice: the key list stays as it is.
    const SSHKeyFileActionError noPublic(SSHKeyFileActionError::Kind::missingPublicKey);
    const SSHKeyFileActionError noPrivate(SSHKeyFileActionError::Kind::missingPrivateKey);
    fakes.keyStorage->calls.publicKeyContents.failWith(noPublic);
    fakes.keyStorage->calls.privateKeyContents.failWith(noPrivate);
    test::awaitTask(model.copyPublicKey(keyB));
    // The danger notice names the key and adds the error's own description.
    EXPECT_EQ(noticeOf(model), "danger: Unable to copy public key for b: " + noPublic.description());
    test::awaitTask(model.copyPrivateKey(keyC));
    EXPECT_EQ(noticeOf(model), "danger: Unable to copy private key for c: " + noPrivate.description());
    // Neither failed read reached the clipboard, so the only copy is still a's public key.
    EXPECT_EQ(fakes.keyActions->copies.size(), 1);
    EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
    EXPECT_EQ(idsOf(model.keys()), QStringList({ "/w/a", "/w/b", "/w/c" }));
}

TEST_F(KeyOperationsTest, APrivateKeyCopyClearsAfterTheConfiguredDelayAndSaysSo)
{
    AppModel &model = createWorkspaceModel();
    model.setConfirmPrivateKeyCopy(false);
    fakes.keyStorage->calls.privateKeyContents.answerWith(QString("PRIVATE KEY"));
    // Delay in seconds, paired with the expected notice. At 0 the notice says nothing about
    // clearing.
    const std::pair<int, QString> cases[] = {
        { 0, "success: Private key was copied to the clipboard" },
        { 60, "success: Private key copied - clearing in 60s" },
        { 300, "success: Private key copied - clearing in 300s" },
    };
    for (const auto &[seconds, notice] : cases) {
        model.setClipboardClearSeconds(seconds);
        test::awaitTask(model.copyPrivateKey(keyA));
        EXPECT_EQ(fakes.keyActions->copies.last().text, "PRIVATE KEY");
        // The delay is passed as a double even when it is 0, so 0 gives 0.0 rather than an empty
        // optional.
        EXPECT_EQ(fakes.keyActions->copies.last().clearAfterSeconds, double(seconds));
        EXPECT_EQ(noticeOf(model), notice);
    }
}

TEST_F(KeyOperationsTest, ADeclinedConfirmationReadsAndCopiesNothing)
{
    AppModel &model = createWorkspaceModel();
    // The confirmer declines, so the private key file is never read.
    fakes.confirmer->calls.confirmCopy.answerWith(false);
    test::awaitTask(model.copySelectedPrivateKey());
    // The question is asked for the selected key, a.
    EXPECT_EQ(fakes.confirmer->askedFor, QStringList { "a" });
    EXPECT_EQ(fakes.keyStorage->calls.privateKeyContents.count(), 0u);
    EXPECT_TRUE(fakes.keyActions->copies.isEmpty());
    EXPECT_EQ(model.notification(), std::nullopt);
}

// Once the user stops the question, the model does not ask again, even after the setting is turned
// off and on.
TEST_F(KeyOperationsTest, StoppingTheQuestionHoldsAlsoAfterTheSettingIsSwitchedOffAndOn)
{
    AppModel &model = createWorkspaceModel();
    fakes.keyStorage->calls.privateKeyContents.answerWith(QString("PRIVATE KEY"));

    test::awaitTask(model.copyPrivateKey(keyA));
    // suppress makes the confirmer report that the user chose to stop the question on this copy.
    fakes.confirmer->suppress = true;
    test::awaitTask(model.copyPrivateKey(keyA));
    EXPECT_EQ(fakes.confirmer->askedFor.size(), 2) << "asked until the user ticks the option";

    // The model keeps the choice itself, whatever the confirmer reports later.
    fakes.confirmer->suppress = false;
    model.setConfirmPrivateKeyCopy(false);
    model.setConfirmPrivateKeyCopy(true);
    test::awaitTask(model.copyPrivateKey(keyA));
    // The third copy asks nothing, yet still copies, so all three copies went through.
    EXPECT_EQ(fakes.confirmer->askedFor.size(), 2);
    EXPECT_EQ(fakes.keyActions->copies.size(), 3);
}

TEST_F(KeyOperationsTest, SelectedKeyActionsNeedADisplayedKeyAndTheFolderActionAFolder)
{
    AppModel &model = createWorkspaceModel();
    // "zzz" matches no key, so there is no displayed key for the selected-key actions to use.
    model.setSearchText("zzz");
    test::awaitTask(model.copySelectedPublicKey());
    test::awaitTask(model.copySelectedPrivateKey());
    model.copySelectedFingerprint();
    model.revealSelectedKeyInFinder();
    // "/w" is not a real folder here, so opening the SSH folder does nothing either.
    model.revealSSHDirectoryInFinder();
    // The call log must be empty: none of the five actions reached any service.
    EXPECT_TRUE(fakes.log.calls().isEmpty()) << fakes.log.calls().join(", ").toStdString();

    // A real temporary folder, so the folder action has something to open.
    const test::TempWorkspace folder;
    model.setSSHDirectoryPath(folder.path());
    model.setSearchText("");
    model.copySelectedFingerprint();
    model.revealSelectedKeyInFinder();
    model.revealSSHDirectoryInFinder();
    EXPECT_EQ(fakes.keyActions->copies.last().text, "SHA256:a");
    EXPECT_EQ(noticeOf(model), "success: Fingerprint was copied to the clipboard");
    // The revealed path is the selected key's ID, "/w/a", while the opened folder is the temporary
    // one.
    EXPECT_EQ(fakes.keyActions->revealed, QStringList { "/w/a" });
    EXPECT_EQ(fakes.keyActions->openedDirectories, QStringList { folder.path() });
}

TEST_F(KeyOperationsTest, WhatTheDesktopReportsAfterAnActionIsADangerNoticeWhileTheModelLives)
{
    {
        // A model is created and destroyed so that the failure reporter it registered with
        // keyActions outlives it.
        const AppModel gone({}, {}, std::nullopt, fakes.dependencies());
        test::settleBackgroundChecks();
    }
    ASSERT_TRUE(fakes.keyActions->failureReporter);
    // Calling the reporter after its model is gone must be harmless.
    fakes.keyActions->failureReporter("reported after the model went");

    AppModel &model = createWorkspaceModel();
    // A live model turns what the desktop reports into a danger notice.
    fakes.keyActions->failureReporter("No file manager to open /w");
    EXPECT_EQ(noticeOf(model), "danger: No file manager to open /w");
}

// c is the last key, so after deleting it the key before it, b, becomes selected.
TEST_F(KeyOperationsTest, DeletingSelectsTheKeyThatTakesItsPlace)
{
    AppModel &model = createWorkspaceModel();
    model.setSelectedKeyID("/w/c");
    auto task = model.deleteSelectedKey();
    // Deleting and the reload after it both count as loading keys.
    EXPECT_TRUE(model.isLoadingKeys());
    fakes.keyStorage->calls.deleteKey[0].gate.resolve();
    // The success notice is posted as soon as the delete resolves, before the reload is answered.
    EXPECT_EQ(noticeOf(model), "success: Deleted c");
    fakes.keyStorage->calls.loadKeys[0].gate.resolve(inventory({ keyA, keyB }));
    test::awaitTask(std::move(task));
    EXPECT_EQ(model.selectedKeyID(), "/w/b");
    EXPECT_FALSE(model.isLoadingKeys());
}


TEST_F(KeyOperationsTest, ADeleteWhoseReloadFailsHasAnnouncedTheDeletionAndThenExplains)
{
    AppModel &model = createWorkspaceModel();
    fakes.keyStorage->calls.deleteKey.answerWith();
    fakes.keyStorage->calls.loadKeys.failWith(StorageError {});
    // The delete succeeded, but the reload's failure still reaches the caller.
    EXPECT_THROW(test::awaitTask(model.deleteSelectedKey()), StorageError);
    EXPECT_EQ(noticeOf(model), "success: Deleted a");
    // The error line says what succeeded before the refresh failed.
    EXPECT_EQ(model.keyErrorMessage(), "Deleted a, but could not refresh SSH keys: Permission denied");
}

// Read-only mode refuses operations that change existing key files. Duplicating and generating
// create new files and reach storage.
TEST_F(KeyOperationsTest, ReadOnlyModeRefusesOnlyTheOperationsThatChangeExistingKeyFiles)
{
    struct Case {
        const char *storageCall;
        std::function<QCoro::Task<void>(AppModel &)> run;
        bool refused;
    };
    const Case cases[] = {
        { "keyStorage.deleteKey", [](AppModel &m) { return m.deleteSelectedKey(); }, true },
        { "keyStorage.updateComment", [](AppModel &m) { return m.updateSelectedKeyComment("c"); }, true },
        { "keyStorage.changePassphrase", [](AppModel &m) { return m.changeSelectedKeyPassphrase("", "new"); }, true },
        { "keyStorage.rename", [](AppModel &m) { return m.renameSelectedKey("b2"); }, true },
        { "keyStorage.duplicate", [](AppModel &m) { return m.duplicateSelectedKey("a2"); }, false },
        { "keyStorage.generateKey", [](AppModel &m) { return m.generateKey(newKey); }, false },
    };
    AppModel &model = createWorkspaceModel();
    model.setReadOnlyModeEnabled(true);
    // Both are made to fail, so the allowed cases end with a storage error instead of going on to
    // a reload.
    fakes.keyStorage->calls.duplicate.failWith(StorageError {});
    fakes.keyStorage->calls.generateKey.failWith(StorageError {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storageCall);
        fakes.log.clear();
        model.setNotification(std::nullopt);
        if (c.refused) {
            // A refused operation throws the restriction error, posts a warning and calls no
            // service.
            EXPECT_THROW(test::awaitTask(c.run(model)), ReadOnlyModeRestrictionError);
            EXPECT_EQ(noticeOf(model), "warning: Operation is unavailable.");
            EXPECT_TRUE(fakes.log.calls().isEmpty());
        } else {
            EXPECT_THROW(test::awaitTask(c.run(model)), StorageError);
            // An allowed operation makes exactly one storage call, which then fails.
            EXPECT_EQ(fakes.log.calls(), QStringList { c.storageCall });
        }
        EXPECT_FALSE(model.isLoadingKeys());
    }
}

// A change that fails is a notice and leaves the lists alone; a reload after a change that went
// through is a load, and its failure takes the lists' place.
TEST_F(KeyOperationsTest, AFailedChangeIsANoticeAndAFailedReloadReplacesTheList)
{
    using Setup = std::function<void(test::FakeServices &)>;
    // Every change succeeds and only the reload fails, so each case in this set ends with an error
    // line.
    const Setup storageSucceeds = [](test::FakeServices &f) {
        f.keyStorage->calls.deleteKey.answerWith();
        f.keyStorage->calls.updateComment.answerWith();
        f.keyStorage->calls.changePassphrase.answerWith();
        // Renaming a to b2 moves one path. A successful rename goes on to rewrite IdentityFile
        // references, so that call is answered too.
        f.keyStorage->calls.rename.answerWith(SSHKeyRenameResult { "/w/b2", { { "/w/a", "/w/b2" } } });
        f.configStorage->calls.renameIdentityFileReferences.answerWith();
        f.keyStorage->calls.duplicate.answerWith(QString("/w/a2"));
        f.keyStorage->calls.generateKey.answerWith(QString("/w/new"));
        // A distinct text, so an error line can be told apart from a "Permission denied" change
        // failure.
        f.keyStorage->calls.loadKeys.failWith(StorageError { "Reload failed" });
    };
    // Every change fails. There is no case that runs changePassphrase under this setup.
    const Setup storageFails = [](test::FakeServices &f) {
        f.keyStorage->calls.deleteKey.failWith(StorageError {});
        f.keyStorage->calls.updateComment.failWith(StorageError {});
        f.keyStorage->calls.rename.failWith(StorageError {});
        f.keyStorage->calls.duplicate.failWith(StorageError {});
        f.keyStorage->calls.generateKey.failWith(StorageError {});
    };
    struct Case {
        std::function<QCoro::Task<void>(AppModel &)> run;
        const Setup *setup;
        // The danger notice of a failed change, or the error line of a failed reload.
        QString notice;
        QString errorLine;
    };
    // The first five cases are failed changes. The last five are successful changes whose reload
    // fails. Generating is the one operation whose messages have no "Unable to" or "but could not
    // refresh" wording.
    const Case cases[] = {
        { [](AppModel &m) { return m.deleteSelectedKey(); }, &storageFails, "Unable to delete a: Permission denied", {} },
        { [](AppModel &m) { return m.updateSelectedKeyComment("c"); }, &storageFails,
          "Unable to update comment for a: Permission denied", {} },
        { [](AppModel &m) { return m.renameSelectedKey("b2"); }, &storageFails, "Unable to rename a: Permission denied",
          {} },
        { [](AppModel &m) { return m.duplicateSelectedKey("a2"); }, &storageFails,
          "Unable to duplicate a: Permission denied", {} },
        { [](AppModel &m) { return m.generateKey(newKey); }, &storageFails, "Permission denied", {} },
        { [](AppModel &m) { return m.updateSelectedKeyComment("c"); }, &storageSucceeds, {},
          "Updated comment, but could not refresh SSH keys: Reload failed" },
        { [](AppModel &m) { return m.changeSelectedKeyPassphrase("", "new"); }, &storageSucceeds, {},
          "Added passphrase, but could not refresh SSH keys: Reload failed" },
        { [](AppModel &m) { return m.renameSelectedKey("b2"); }, &storageSucceeds, {},
          "Renamed key, but could not refresh SSH keys: Reload failed" },
        { [](AppModel &m) { return m.duplicateSelectedKey("a2"); }, &storageSucceeds, {},
          "Duplicated key, but could not refresh SSH keys: Reload failed" },
        { [](AppModel &m) { return m.generateKey(newKey); }, &storageSucceeds, {}, "Reload failed" },
    };
    for (const Case &c : cases) {
        // Only reload cases carry an error line, so an empty one marks a failed change.
        const bool changeFails = c.errorLine.isEmpty();
        SCOPED_TRACE((changeFails ? c.notice : c.errorLine).toStdString());
        AppModel &model = createWorkspaceModel();
        (*c.setup)(fakes);
        EXPECT_THROW(test::awaitTask(c.run(model)), StorageError);
        EXPECT_FALSE(model.isLoadingKeys());
        if (changeFails) {
            EXPECT_EQ(noticeOf(model), "danger: " + c.notice);
            EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
            // A failed change leaves the list and the selection exactly as they were.
            EXPECT_EQ(idsOf(model.keys()), QStringList({ "/w/a", "/w/b", "/w/c" }));
            EXPECT_EQ(model.selectedKeyID(), "/w/a");
        } else {
            EXPECT_EQ(model.keyErrorMessage(), c.errorLine);
            // A failed reload empties the list, as a failed load does.
            EXPECT_TRUE(model.keys().isEmpty());
            EXPECT_EQ(model.selectedKeyID(), std::nullopt);
        }
    }
    // Only the successful rename case reaches the config rewrite. The call records persist across
    // cases, so one call in total is expected.
    EXPECT_EQ(fakes.configStorage->calls.renameIdentityFileReferences.count(), 1u)
        << "a refused rename leaves the config alone";
}

// Runs once for a key without a passphrase and once for a protected key. Both notice wordings and
// the arguments passed through are checked.
TEST_F(KeyOperationsTest, APassphraseIsAddedToAnOpenKeyAndChangedOnAProtectedOne)
{
    for (const bool protectedKey : { false, true }) {
        SCOPED_TRACE(protectedKey ? "protected" : "open");
        SSHKeyItem key = keyA;
        key.isPassphraseProtected = protectedKey;
        AppModel &model = createModel({ key, keyB });
        model.setSSHDirectoryPath("/w");
        // The operation clears this earlier error line even when it fails.
        model.setKeyErrorMessage("earlier");

        auto failing = model.changeSelectedKeyPassphrase("old", "new");
        fakes.keyStorage->calls.changePassphrase.last().gate.fail(StorageError { "Bad passphrase" });
        EXPECT_THROW(test::awaitTask(std::move(failing)), StorageError);
        // The failure notice gives no cause. It only says whether a passphrase was being added or
        // changed.
        EXPECT_EQ(noticeOf(model), protectedKey ? "danger: Unable to change passphrase for a"
                                                : "danger: Unable to add passphrase for a");
        EXPECT_EQ(model.keyErrorMessage(), std::nullopt);

        auto succeeding = model.changeSelectedKeyPassphrase("old", "new");
        // The key is passed with the old and new passphrases unchanged.
        EXPECT_EQ(fakes.keyStorage->calls.changePassphrase.last().arguments, std::make_tuple(key, QString("old"), QString("new")));
        fakes.keyStorage->calls.changePassphrase.last().gate.resolve();
        // After the reload, the selection stays on a even though a is now second in the list.
        fakes.keyStorage->calls.loadKeys.last().gate.resolve(inventory({ keyB, key }));
        test::awaitTask(std::move(succeeding));
        EXPECT_EQ(noticeOf(model), protectedKey ? "success: Changed passphrase for a" : "success: Added passphrase for a");
        EXPECT_EQ(model.selectedKeyID(), "/w/a");
    }
}

// When rewriting the config after a rename fails, the model renames the key back. If that also
// fails, it reports both errors together.
TEST_F(KeyOperationsTest, ARenameThatTheConfigCannotFollowIsUndone)
{
    // b2 takes over both of a's files, the private key and the .pub file.
    const SSHKeyRenameResult renamed { "/w/b2", { { "/w/a", "/w/b2" }, { "/w/a.pub", "/w/b2.pub" } } };
    for (const bool undoFails : { false, true }) {
        SCOPED_TRACE(undoFails ? "undo fails" : "undo succeeds");
        AppModel &model = createWorkspaceModel();
        // The indentation and backup limit set here are passed to the config rewrite.
        model.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::twoSpaces);
        model.setConfigBackupLimit(3);

        auto task = model.renameSelectedKey("b2");
        fakes.keyStorage->calls.rename.last().gate.resolve(renamed);
        auto &rewrite = fakes.configStorage->calls.renameIdentityFileReferences.last();
        EXPECT_EQ(rewrite.arguments,
                  std::make_tuple(renamed.renamedPaths, QString("/w"), SSHConfigHostPropertyIndentation::twoSpaces, 3));
        // Failing the rewrite starts the undo, which is a second rename call.
        rewrite.gate.fail(StorageError { "Read-only file system" });

        // The undo renames the key now at "/w/b2" back to "a". The key keeps a's fingerprint.
        const auto &[renamedKey, oldName] = fakes.keyStorage->calls.rename.last().arguments;
        EXPECT_EQ(oldName, "a");
        EXPECT_EQ(renamedKey.id, "/w/b2");
        EXPECT_EQ(renamedKey.name, "b2");
        EXPECT_EQ(renamedKey.filePath, "/w/b2");
        EXPECT_EQ(renamedKey.privateKeyPath, "/w/b2");
        EXPECT_EQ(renamedKey.publicKeyPath, "/w/b2.pub");
        EXPECT_EQ(renamedKey.fingerprint, keyA.fingerprint);

        if (undoFails) {
            fakes.keyStorage->calls.rename.last().gate.fail(StorageError { "Permission denied" });
            const QString combined = "Failed to update SSH config after renaming the key, and rollback failed: "
                                     "Read-only file system. Rollback error: Permission denied";
            try {
                test::awaitTask(std::move(task));
                ADD_FAILURE() << "the rename did not fail";
            } catch (const KeyRenameRecoveryError &error) {
                EXPECT_EQ(error.description(), combined);
            }
            EXPECT_EQ(noticeOf(model), "danger: Unable to rename a: " + combined);
        } else {
            fakes.keyStorage->calls.rename.last().gate.resolve(renamed);
            // After a successful undo, the rewrite's own error reaches the caller.
            EXPECT_THROW(test::awaitTask(std::move(task)), StorageError);
            EXPECT_EQ(noticeOf(model), "danger: Unable to rename a: Read-only file system");
        }
        EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
        // Either way nothing was reloaded, so the shown list is still a, b, c.
        EXPECT_EQ(fakes.keyStorage->calls.loadKeys.count(), 0u);
        EXPECT_EQ(idsOf(model.keys()), QStringList({ "/w/a", "/w/b", "/w/c" }));
    }
}

// After a successful rename and reload, the selection follows the key to its new path "/w/z". No
// notice is posted and no error line is set.
TEST_F(KeyOperationsTest, ARenamedKeyIsSelectedUnderItsNewPath)
{
    AppModel &model = createWorkspaceModel();
    fakes.keyStorage->calls.rename.answerWith(SSHKeyRenameResult { "/w/z", { { "/w/a", "/w/z" } } });
    fakes.configStorage->calls.renameIdentityFileReferences.answerWith();
    SSHKeyItem renamed = keyItem("z", "2024-03-01T00:00:00Z");
    fakes.keyStorage->calls.loadKeys.answerWith(inventory({ keyB, renamed }));
    test::awaitTask(model.renameSelectedKey("z"));
    EXPECT_EQ(model.selectedKeyID(), "/w/z");
    EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
    EXPECT_EQ(model.notification(), std::nullopt);
}

// Generating a key while the other-keys list is shown switches to the complete pairs and selects
// the new key by the path storage returned.
TEST_F(KeyOperationsTest, AGeneratedKeyIsSelectedAmongTheCompletePairs)
{
    AppModel &model = createWorkspaceModel();
    const SSHKeyItem other = keyItem("o", "2024-01-01T00:00:00Z", SSHKeyKind::publicKey);
    model.setOtherKeys({ other });
    model.setSelectedKeyList(SSHKeyListKind::otherKeys);

    // The name is sent with its spaces. The notice below repeats it as given, hence the two spaces
    // in "Generated  new ".
    const SSHKeyGenerationRequest request { " new ", SSHKeyGenerationType::rsa, "me@host", std::nullopt };
    auto task = model.generateKey(request);
    EXPECT_EQ(fakes.keyStorage->calls.generateKey[0].arguments, std::make_tuple(request, QString("/w")));
    fakes.keyStorage->calls.generateKey[0].gate.resolve("/w/new");
    fakes.keyStorage->calls.loadKeys[0].gate.resolve(
        inventory({ keyA, keyItem("new", "2024-04-01T00:00:00Z") }, { other }));
    test::awaitTask(std::move(task));

    EXPECT_EQ(model.selectedKeyList(), SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyID(), "/w/new");
    EXPECT_EQ(noticeOf(model), "success: Generated  new ");
    // The order is generate, reload, then ask the agent. No other service is called.
    EXPECT_EQ(fakes.log.calls(), QStringList({ "keyStorage.generateKey", "keyStorage.loadKeys", "agent.loadedFingerprints" }));
}

// A key-name suggestion is passed through from storage. If storage fails, the result is empty
// instead of an exception.
TEST_F(KeyOperationsTest, ANameSuggestionIsAbsentWhenTheKeyStoreRefuses)
{
    AppModel &model = createWorkspaceModel();
    fakes.keyStorage->calls.availableKeyName.answerWith(QString("id_ed25519_1"));
    EXPECT_EQ(test::awaitTask(model.availableKeyName("id_ed25519")), "id_ed25519_1");
    // The suggestion is asked for with the base name and the workspace folder.
    EXPECT_EQ(fakes.keyStorage->calls.availableKeyName[0].arguments, std::make_tuple(QString("id_ed25519"), QString("/w")));
    fakes.keyStorage->calls.availableKeyName.failWith(StorageError {});
    EXPECT_EQ(test::awaitTask(model.availableKeyName("x.pub")), std::nullopt);
}
