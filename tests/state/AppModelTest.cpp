/*
 * Tests the state AppModel keeps by itself, built through the ModelTest fixture's createModel over
 * fake settings, tool validator and log. It covers reading stored settings at construction, when
 * setters notify and when they persist, clamping, text comparison under canonical equivalence, the
 * sorting, searching and selection rules of the key, config and known-hosts lists, recent keys,
 * agent fingerprint matching, revealing the workspace, identity file options, clipboard settings
 * and notifications. Each test reads back through the model's getters, signal spies and the fake
 * store's values and writes.
 */
#include "ModelTest.h"

#include "AwaitTask.h"
#include "TempWorkspace.h"
#include "common/Paths.h"

using namespace velmora;
using test::configEntry;
using test::idsOf;
using test::keyItem;

namespace {

class AppModelTest : public test::ModelTest { };

// Two pairs and two other keys; "b" is the newest pair.
QList<SSHKeyItem> somePairs()
{
    // "a" dates from January and "b" from March, so "b" shows first among the pairs.
    return { keyItem("a", "2024-01-01T00:00:00Z"), keyItem("b", "2024-03-01T00:00:00Z") };
}

SSHKnownHostEntry knownHost(const QString &hosts, qint64 line) { return test::knownHostEntry(hosts, line); }

} // namespace

TEST_F(AppModelTest, StartsFromTheStoredSettingsWithoutWritingThemBack)
{
    // The stored path has a trailing slash and the backup limit is 9. The model shows "/srv/ssh"
    // and 5, yet the writes stay empty, so normalising and clamping at load never write back.
    fakes.settings->values = {
        { "sshDirectoryPath", "/srv/ssh/" },
        { "sshKeygenPath", "/opt/bin/ssh-keygen" },
        { "hostPropertyIndentation", 2 },
        { "configBackupLimit", 9 },
        { "isReadOnlyModeEnabled", true },
        { "isMinimizeToMenuBarEnabled", true },
    };
    // The validator is told to report this path as not executable; the model's status must match,
    // after exactly one check.
    fakes.externalToolValidator->setStatus("/opt/bin/ssh-keygen", ExternalToolStatus::notExecutable("/opt/bin/ssh-keygen"));

    AppModel &model = createModel();

    EXPECT_EQ(model.sshDirectoryPath(), "/srv/ssh");
    EXPECT_EQ(model.sshKeygenPath(), "/opt/bin/ssh-keygen");
    EXPECT_EQ(model.hostPropertyIndentation(), SSHConfigHostPropertyIndentation::twoSpaces);
    EXPECT_EQ(model.configBackupLimit(), 5);
    EXPECT_TRUE(model.isReadOnlyModeEnabled());
    EXPECT_TRUE(model.isMinimizeToMenuBarEnabled());
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::notExecutable("/opt/bin/ssh-keygen"));
    EXPECT_EQ(fakes.externalToolValidator->checkedPaths(), QStringList { "/opt/bin/ssh-keygen" });
    EXPECT_TRUE(fakes.settings->writes.isEmpty());

    EXPECT_EQ(model.selectedTab(), AppTab::keys);
    EXPECT_EQ(model.notification(), std::nullopt);
    EXPECT_FALSE(model.isLoadingKeys() || model.isLoadingConfig() || model.isLoadingKnownHosts()
                 || model.isChangingSSHDirectory() || model.isCheckingConfigHosts());
    // The fake log records service calls; none of them mention storage.
    EXPECT_TRUE(fakes.log.calls().filter("Storage").isEmpty()) << "the constructor loads nothing";
}

TEST_F(AppModelTest, NeitherTheConstructorNorARefreshWaitsForTheSSHKeygenCheck)
{
    fakes.settings->values = { { "sshKeygenPath", "/opt/bin/ssh-keygen" } };
    fakes.externalToolValidator->setStatus("/opt/bin/ssh-keygen", ExternalToolStatus::missing("/opt/bin/ssh-keygen"));
    // Holds each check on its worker thread until release() is called.
    fakes.externalToolValidator->hold();

    // Returns while the check of the configured path is held on its worker thread.
    AppModel model({}, {}, std::nullopt, fakes.dependencies());
    // The first check has reached the validator, so the constructor returned while the check was
    // blocked.
    ASSERT_TRUE(fakes.externalToolValidator->waitUntilHeld(1));
    // Until the check's answer arrives, the status reads as available for the configured path.
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::available("/opt/bin/ssh-keygen")) << "until the check ends";
    QSignalSpy statusChanges(&model, &AppModel::sshKeygenStatusChanged);

    QCoro::Task<void> refresh = model.refreshSSHKeygenStatus();
    ASSERT_TRUE(fakes.externalToolValidator->waitUntilHeld(2));
    // The refresh's own check is held too, and nothing has been announced yet.
    EXPECT_EQ(statusChanges.count(), 0);

    fakes.externalToolValidator->release();
    test::awaitTask(std::move(refresh));
    test::settleBackgroundChecks();
    // The first check's answer came after the refresh had begun: only the refresh reports.
    EXPECT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::missing("/opt/bin/ssh-keygen"));
}

TEST_F(AppModelTest, StartsWithTheNewestKeyAndTheFirstHostBlockSelected)
{
    const QList<SSHConfigEntry> entries = { configEntry("zeta", 1), configEntry("alpha", 4) };
    // The keys are given out of date order; the model sorts them newest first.
    AppModel &model = createModel({ keyItem("old", "2023-01-01T00:00:00Z"), keyItem("new", "2025-01-01T00:00:00Z"),
                                    keyItem("mid", "2024-01-01T00:00:00Z") },
                                  entries);

    EXPECT_EQ(idsOf(model.keys()), QStringList({ "/w/new", "/w/mid", "/w/old" }));
    EXPECT_EQ(model.selectedKeyID(), "/w/new");
    EXPECT_EQ(model.configEntries(), entries);
    EXPECT_EQ(model.originalConfigEntries(), entries);
    // "1:zeta" is chosen as the first entry in file order, although "alpha" comes first by name.
    EXPECT_EQ(model.selectedConfigEntryID(), "1:zeta");
    EXPECT_EQ(model.selectedKnownHostEntryID(), std::nullopt);
}

TEST_F(AppModelTest, AnEqualAssignmentNotifiesNobodyButStillPersistsTheSetting)
{
    AppModel &model = createModel();
    QSignalSpy indentationChanges(&model, &AppModel::hostPropertyIndentationChanged);
    QSignalSpy readOnlyChanges(&model, &AppModel::isReadOnlyModeEnabledChanged);
    QSignalSpy minimizeChanges(&model, &AppModel::isMinimizeToMenuBarEnabledChanged);

    // Each value equals the current one, so no signal fires, yet each setter still writes its key,
    // in call order.
    model.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::fourSpaces);
    model.setReadOnlyModeEnabled(false);
    model.setMinimizeToMenuBarEnabled(false);
    EXPECT_EQ(indentationChanges.count() + readOnlyChanges.count() + minimizeChanges.count(), 0);
    EXPECT_EQ(fakes.settings->writes,
              QStringList({ "hostPropertyIndentation", "isReadOnlyModeEnabled", "isMinimizeToMenuBarEnabled" }));

    model.setReadOnlyModeEnabled(true);
    EXPECT_EQ(readOnlyChanges.count(), 1);
    EXPECT_EQ(fakes.settings->values.value("isReadOnlyModeEnabled"), true);
}

TEST_F(AppModelTest, TheBackupLimitIsClampedAndPersisted)
{
    AppModel &model = createModel();
    QSignalSpy changes(&model, &AppModel::configBackupLimitChanged);

    // Setting 3 twice gives one signal but two writes.
    model.setConfigBackupLimit(3);
    model.setConfigBackupLimit(3);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(fakes.settings->writes.count("configBackupLimit"), 2);

    // Worked clamping: 9 becomes 5 and -3 becomes 0, both in the model and in the stored value.
    model.setConfigBackupLimit(9);
    EXPECT_EQ(model.configBackupLimit(), 5);
    EXPECT_EQ(fakes.settings->values.value("configBackupLimit"), 5);

    model.setConfigBackupLimit(-3);
    EXPECT_EQ(model.configBackupLimit(), 0);
    EXPECT_EQ(fakes.settings->values.value("configBackupLimit"), 0);
}

TEST_F(AppModelTest, TextsEqualUnderCanonicalEquivalenceDoNotNotify)
{
    AppModel &model = createModel();
    model.setSearchText(QString::fromUtf8("caf\u00e9"));
    QSignalSpy changes(&model, &AppModel::searchTextChanged);
    // Decomposed "cafe" plus a combining accent equals the precomposed form, so no signal fires,
    // yet the getter returns the new spelling.
    model.setSearchText(QString::fromUtf8("cafe\u0301"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model.searchText(), QString::fromUtf8("cafe\u0301"));
}

TEST_F(AppModelTest, EveryCheckOfSSHKeygenIsAnnouncedEvenWhenItFindsTheSame)
{
    AppModel &model = createModel();
    QSignalSpy changes(&model, &AppModel::sshKeygenStatusChanged);
    // This setter announces each assignment, even of the same status.
    model.setSSHKeygenStatus(model.sshKeygenStatus());
    model.setSSHKeygenStatus(model.sshKeygenStatus());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AppModelTest, SwitchingTheKeyListKeepsADisplayedSelectionOrPicksTheFirstKey)
{
    const SSHKeyItem lonePrivate = keyItem("lone", "2024-02-01T00:00:00Z", SSHKeyKind::privateKey);
    const SSHKeyItem lonePublic = keyItem("pub", "2024-05-01T00:00:00Z", SSHKeyKind::publicKey);
    AppModel &model = createModel(somePairs());
    // Other keys display newest first: pub (May), then lone (February).
    model.setOtherKeys({ lonePublic, lonePrivate });
    model.setSelectedKeyID("/w/a");

    // "/w/a" is not in the other keys, so the first displayed one, "/w/pub", is chosen.
    model.setSelectedKeyList(SSHKeyListKind::otherKeys);
    EXPECT_EQ(model.selectedKeyID(), "/w/pub");
    model.setSelectedKeyID("/w/lone");
    model.setSelectedKeyList(SSHKeyListKind::otherKeys);
    EXPECT_EQ(model.selectedKeyID(), "/w/lone");

    // The pair selected before is not remembered.
    model.setSelectedKeyList(SSHKeyListKind::completePairs);
    EXPECT_EQ(model.selectedKeyID(), "/w/b");

    // An unchanged list kind still moves a selection that the search hides.
    model.setSearchText("a");
    EXPECT_EQ(model.selectedKeyID(), "/w/b") << "searching does not move the selection";
    model.setSelectedKeyList(SSHKeyListKind::completePairs);
    // Search "a" hides "b", so re-choosing the same list moves the selection to the first
    // displayed pair, "/w/a".
    EXPECT_EQ(model.selectedKeyID(), "/w/a");

    model.setOtherKeys({});
    model.setSelectedKeyList(SSHKeyListKind::otherKeys);
    // An empty list leaves nothing to select.
    EXPECT_EQ(model.selectedKeyID(), std::nullopt);
}

TEST_F(AppModelTest, SortingReordersBothKeyListsAndKeepsTheSelection)
{
    AppModel &model = createModel({ keyItem("b", "2024-01-01T00:00:00Z"), keyItem("c", "2024-03-01T00:00:00Z"),
                                    keyItem("a", "2024-02-01T00:00:00Z") });
    model.setOtherKeys({ keyItem("z", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey),
                         keyItem("y", "2024-02-01T00:00:00Z", SSHKeyKind::privateKey) });
    model.setSelectedKeyID("/w/a");

    model.setKeySortOrder(SSHKeySortOrder::nameAscending);
    // Name order gives a, b, c and y, z regardless of dates, and the selected "/w/a" stays.
    EXPECT_EQ(idsOf(model.keys()), QStringList({ "/w/a", "/w/b", "/w/c" }));
    EXPECT_EQ(idsOf(model.otherKeys()), QStringList({ "/w/y", "/w/z" }));
    EXPECT_EQ(model.selectedKeyID(), "/w/a");
}

TEST_F(AppModelTest, SortingConfigAndKnownHostsStartsFromTheFileOrder)
{
    AppModel &model = createModel({}, { configEntry("b", 1), configEntry("c", 3), configEntry("a", 5) });
    model.setConfigSortOrder(SSHConfigSortOrder::hostDescending);
    // Host descending turns file order b, c, a into c, b, a; switching back to original restores
    // 1:b, 3:c, 5:a.
    EXPECT_EQ(idsOf(model.configEntries()), QStringList({ "3:c", "1:b", "5:a" }));
    model.setConfigSortOrder(SSHConfigSortOrder::original);
    EXPECT_EQ(idsOf(model.configEntries()), QStringList({ "1:b", "3:c", "5:a" }));

    const QList<SSHKnownHostEntry> file = { knownHost("beta", 1), knownHost("alpha", 2) };
    model.setOriginalKnownHostEntries(file);
    model.setKnownHostsSortOrder(SSHKnownHostSortOrder::hostAscending);
    // The sorted list is built from the original entries just set: alpha before beta.
    EXPECT_EQ(idsOf(model.knownHostEntries()), QStringList({ file[1].id(), file[0].id() }));
}

TEST_F(AppModelTest, TheSearchFiltersTheChosenListAndHidesTheSelectedKeyWithoutDeselectingIt)
{
    AppModel &model = createModel({ keyItem("work", "2024-01-01T00:00:00Z"), keyItem("home", "2024-02-01T00:00:00Z") });
    model.setOtherKeys({ keyItem("worker", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) });
    // With no search text the displayed keys are exactly the keys.
    EXPECT_EQ(model.displayedKeys(), model.keys());

    // Only "work" remains displayed. "home" stays selected by ID, but selectedKey is empty while
    // it is hidden, and it comes back once the search is cleared.
    model.setSearchText("wrk");
    EXPECT_EQ(idsOf(model.displayedKeys()), QStringList { "/w/work" });
    EXPECT_EQ(model.selectedKeyID(), "/w/home");
    EXPECT_EQ(model.selectedKey(), std::nullopt);

    model.setSearchText("");
    ASSERT_TRUE(model.selectedKey());
    EXPECT_EQ(model.selectedKey()->name, "home");
}

TEST_F(AppModelTest, TheSearchesOfConfigAndKnownHostsFilterTheirLists)
{
    AppModel &model = createModel({}, { configEntry("web", 1, "web.example.org"), configEntry("db", 4) });
    model.setOriginalKnownHostEntries({ knownHost("github.com", 1), knownHost("gitlab.com", 2) });
    model.setKnownHostEntries(model.originalKnownHostEntries());
    model.setSelectedKnownHostEntryID(model.knownHostEntries().at(0).id());

    // "exmpl" finds "web" through the third argument given to its entry; selecting the hidden
    // "4:db" leaves selectedConfigEntry empty.
    model.setConfigSearchText("exmpl");
    EXPECT_EQ(idsOf(model.displayedConfigEntries()), QStringList { "1:web" });
    model.setSelectedConfigEntryID("4:db");
    EXPECT_EQ(model.selectedConfigEntry(), std::nullopt);

    // Upper-case "LAB" matches only gitlab.com, so case is ignored. The selected github.com entry
    // is hidden, so selectedKnownHostEntry is empty until the search is cleared.
    model.setKnownHostsSearchText("LAB");
    EXPECT_EQ(model.displayedKnownHostEntries().size(), 1);
    EXPECT_EQ(model.selectedKnownHostEntry(), std::nullopt);
    model.setKnownHostsSearchText("");
    EXPECT_EQ(model.selectedKnownHostEntry(), model.knownHostEntries().at(0));
}

TEST_F(AppModelTest, RecentKeysAreTheTenNewestWithPairsFirstAmongEquallyOldKeys)
{
    QList<SSHKeyItem> pairs;
    for (int day = 1; day <= 11; ++day)
        pairs.append(keyItem(QString("k%1").arg(day), QString("2024-01-%1T00:00:00Z").arg(day, 2, 10, QChar('0'))));
    AppModel &model = createModel(pairs);
    // "lone" shares the newest date with "k11".
    model.setOtherKeys({ keyItem("lone", "2024-01-11T00:00:00Z", SSHKeyKind::publicKey) });

    const QList<SSHKeyItem> recent = model.recentKeys();
    // Of twelve keys the ten newest are kept: k11, then lone (the pair wins the tie), then k10
    // down to k3, so k1 and k2 drop out.
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.at(0).name, "k11");
    EXPECT_EQ(recent.at(1).name, "lone");
    EXPECT_EQ(recent.at(9).name, "k3");
}

TEST_F(AppModelTest, AKeyIsInTheAgentOnlyWithASHA256FingerprintTheAgentReported)
{
    AppModel &model = createModel();
    SSHKeyItem loaded = keyItem("a", "2024-01-01T00:00:00Z");
    SSHKeyItem empty = loaded;
    empty.fingerprint = "";
    SSHKeyItem placeholder = loaded;
    placeholder.fingerprint = "No public key";
    // The agent list also contains the empty and placeholder texts, so a plain membership test
    // would accept the two bad keys; the model must reject them.
    model.setLoadedAgentFingerprints({ "SHA256:a", "", "No public key" });

    EXPECT_TRUE(model.isKeyLoadedInAgent(loaded));
    EXPECT_FALSE(model.isKeyLoadedInAgent(empty));
    EXPECT_FALSE(model.isKeyLoadedInAgent(placeholder));
}

TEST_F(AppModelTest, TheWorkspaceCanBeShownOnlyWhenItIsADirectory)
{
    const test::TempWorkspace workspace;
    workspace.write("file", "x");
    AppModel &model = createModel();
    // The default folder may or may not exist on this machine.
    model.setSSHDirectoryPath(workspace.filePath("missing"));
    // Set up after the first path change, so only the changes below are counted.
    QSignalSpy changes(&model, &AppModel::canRevealSSHDirectoryChanged);

    model.setSSHDirectoryPath(workspace.path());
    EXPECT_TRUE(model.canRevealSSHDirectoryInFinder());
    model.setSSHDirectoryPath(workspace.filePath("file"));
    EXPECT_FALSE(model.canRevealSSHDirectoryInFinder());
    model.setSSHDirectoryPath(workspace.filePath("missing"));
    EXPECT_FALSE(model.canRevealSSHDirectoryInFinder());
    // Missing to directory changes it to true, and directory to file changes it to false. File to
    // missing stays false and emits nothing, so there are two changes.
    EXPECT_EQ(changes.count(), 2) << "announced when it changes";
}

TEST_F(AppModelTest, IdentityFileOptionsComeFromBothKeyListsUnderHome)
{
    const QString home = paths::homeDirectory();
    // The pair lives under the home folder's .ssh, and the lone private key lives under /srv.
    AppModel &model = createModel({ keyItem("pair", "2024-01-01T00:00:00Z", SSHKeyKind::completePair, home + "/.ssh") });
    model.setOtherKeys({ keyItem("lone", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey, "/srv") });

    const QList<SSHConfigIdentityFileOption> options = model.availableIdentityFileOptions();
    ASSERT_EQ(options.size(), 2);
    // The key outside home keeps its absolute path, and the one under home is written with "~";
    // "/srv/lone" is expected first.
    EXPECT_EQ(options.at(0).value, "/srv/lone");
    EXPECT_EQ(options.at(1).value, "~/.ssh/pair");
}

TEST_F(AppModelTest, TheClipboardSettingsPassStraightThroughToThePreferences)
{
    AppModel &model = createModel();
    // With nothing stored, the defaults are 60 seconds and confirmation on.
    EXPECT_EQ(model.clipboardClearSeconds(), 60);
    EXPECT_TRUE(model.confirmPrivateKeyCopy());

    model.setClipboardClearSeconds(45);
    model.setConfirmPrivateKeyCopy(false);
    // After setting 45, the stored value is 60.
    EXPECT_EQ(fakes.settings->values.value("clipboardClearSeconds"), 60);
    EXPECT_EQ(fakes.settings->values.value("confirmPrivateKeyCopy"), false);

    // A value written straight into the store is seen at once, so the getter reads through to the
    // preferences each time.
    fakes.settings->values.insert("clipboardClearSeconds", 300);
    EXPECT_EQ(model.clipboardClearSeconds(), 300);
}

TEST_F(AppModelTest, EveryNotificationIsNewEvenWithTheSameText)
{
    AppModel &model = createModel();
    QSignalSpy changes(&model, &AppModel::notificationChanged);

    model.showNotification("Saved", AppNotificationKind::success);
    const AppNotification first = *model.notification();
    model.showNotification("Saved", AppNotificationKind::success);
    EXPECT_EQ(changes.count(), 2);
    // Each notification gets a fresh id, so an identical text still counts as a new value and
    // signals again.
    EXPECT_NE(model.notification()->id, first.id);
    EXPECT_NE(*model.notification(), first);

    model.showNotification("Failed", AppNotificationKind::danger);
    model.showNotification("Done", AppNotificationKind::success);
    // Only the latest notification is kept; "Failed" is replaced by "Done".
    EXPECT_EQ(model.notification()->message, "Done");
    EXPECT_EQ(model.notification()->kind, AppNotificationKind::success);
}
