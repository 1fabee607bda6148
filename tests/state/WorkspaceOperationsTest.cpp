/*
 * Checks how AppModel switches its SSH folder and changes the ssh-keygen path. The fakes from
 * ModelTest record their storage and validator calls, which are answered when the test resolves
 * their gates or releases held paths. A switch resets workspace state at once, starts the config
 * and known_hosts reads together, and only lands the results of the newest switch. A keygen change
 * is validated, passed on to preferences and key storage, and announced by the status found after
 * the wait; late checks and older changes cannot override newer ones. The last test runs the real
 * storages, validator and reachability checker against temporary folders and loopback ports.
 */
#include "ModelTest.h"

#include "AwaitTask.h"
#include "TempWorkspace.h"
#include "common/FileSystem.h"
#include "config/SSHConfigStorage.h"
#include "config/SSHWorkspaceValidator.h"
#include "keys/SSHKeyStorage.h"
#include "known_hosts/SSHKnownHostsStorage.h"
#include "remote/SSHHostReachabilityChecker.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

using namespace velmora;
using test::configEntry;
using test::knownHostEntry;
using test::keyItem;
using test::noticeOf;

namespace {

class WorkspaceOperationsTest : public test::ModelTest {
protected:
    void SetUp() override
    {
        // The key load of a switch is not what these tests are about.
        fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory {});
        // Agent fingerprints are answered up front too, which leaves only the config and
        // known_hosts reads for the tests to resolve by hand.
        fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    }

    AppModel &modelAt(const QString &path)
    {
        // The path goes into the settings before the model is built, so the model starts in that
        // folder with one key and the config entry 1:web.
        fakes.settings->values.insert("sshDirectoryPath", path);
        return createModel({ keyItem("id_ed25519", "2024-01-01T00:00:00Z") }, { configEntry("web", 1) });
    }

    // Each recorded call keeps its arguments as a tuple plus a gate, indexed in the order the
    // reads started.
    auto &configLoads() { return fakes.configStorage->calls.loadEntries; }
    auto &knownHostsLoads() { return fakes.knownHostsStorage->calls.loadEntries; }
};

// Every list, selection, error line and flag a switch resets, set to something.
void fillWorkspaceState(AppModel &model)
{
    model.setOtherKeys({ keyItem("lone", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) });
    model.setKnownHostEntries({ knownHostEntry("web", 1) });
    model.setOriginalKnownHostEntries({ knownHostEntry("web", 1) });
    model.setSelectedKnownHostEntryID(knownHostEntry("web", 1).id());
    // The loaded paths point at the current folder, so a switch that clears them can be told apart
    // from a no-op that keeps them.
    model.setLoadedKeysDirectoryPath(model.sshDirectoryPath());
    model.setLoadedConfigDirectoryPath(model.sshDirectoryPath());
    model.setLoadedKnownHostsDirectoryPath(model.sshDirectoryPath());
    model.setKeyErrorMessage("key error");
    model.setConfigErrorMessage("config error");
    model.setKnownHostsErrorMessage("known_hosts error");
    model.setConfigFileMissing(true);
    model.setKnownHostsFileMissing(true);
    model.setConfigHostStatuses({ { "1:web", SSHConfigHostReachabilityStatus::reachable } });
}

} // namespace

TEST_F(WorkspaceOperationsTest, ASwitchResetsTheWorkspaceAndLoadsConfigAndKnownHostsTogether)
{
    AppModel &model = modelAt("/w");
    fillWorkspaceState(model);
    model.setConfigSearchText("we");

    // The path is trimmed and its trailing slash dropped. The resets below are already visible
    // when the call returns, before either read is answered.
    auto task = model.changeSSHDirectory(" /new/ ");

    EXPECT_TRUE(model.isChangingSSHDirectory());
    EXPECT_EQ(model.sshDirectoryPath(), "/new");
    EXPECT_EQ(fakes.preferences->sshDirectoryPath(), "/new");
    EXPECT_TRUE(model.keys().isEmpty() && model.otherKeys().isEmpty());
    EXPECT_TRUE(model.configEntries().isEmpty() && model.originalConfigEntries().isEmpty());
    EXPECT_TRUE(model.knownHostEntries().isEmpty() && model.originalKnownHostEntries().isEmpty());
    EXPECT_EQ(model.selectedKeyID(), std::nullopt);
    EXPECT_EQ(model.selectedConfigEntryID(), std::nullopt);
    EXPECT_EQ(model.selectedKnownHostEntryID(), std::nullopt);
    EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
    EXPECT_EQ(model.configErrorMessage(), std::nullopt);
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);
    EXPECT_FALSE(model.isConfigFileMissing() || model.isKnownHostsFileMissing());
    EXPECT_TRUE(model.configHostStatuses().isEmpty());
    EXPECT_EQ(model.configSearchText(), "we") << "searches are not part of a workspace";

    // Both reads are under way before either answers.
    ASSERT_EQ(configLoads().count(), 1u);
    ASSERT_EQ(knownHostsLoads().count(), 1u);
    EXPECT_EQ(std::get<0>(configLoads()[0].arguments), "/new");
    EXPECT_EQ(std::get<0>(knownHostsLoads()[0].arguments), "/new");
    // Answering known_hosts alone leaves the switch running; it ends only once config is answered
    // too.
    knownHostsLoads()[0].gate.resolve({ knownHostEntry("db", 1) });
    EXPECT_TRUE(model.isChangingSSHDirectory());
    configLoads()[0].gate.resolve({ configEntry("db", 1) });
    test::awaitTask(std::move(task));

    EXPECT_FALSE(model.isChangingSSHDirectory());
    // After loading, the first entry of each new list is selected.
    EXPECT_EQ(model.selectedConfigEntryID(), "1:db");
    EXPECT_EQ(model.selectedKnownHostEntryID(), knownHostEntry("db", 1).id());
    EXPECT_EQ(model.loadedConfigDirectoryPath(), "/new");
    EXPECT_EQ(model.loadedKnownHostsDirectoryPath(), "/new");
    EXPECT_EQ(noticeOf(model), "") << "a switch announces nothing of its own";
}

TEST_F(WorkspaceOperationsTest, TheSameFolderWrittenDifferentlyChangesNothing)
{
    AppModel &model = modelAt("/w");
    fillWorkspaceState(model);
    QSignalSpy switching(&model, &AppModel::isChangingSSHDirectoryChanged);
    fakes.log.clear();

    // Trimmed and resolved, this path is /w again, so there is no flag change, no logged call and
    // no reset.
    test::awaitTask(model.changeSSHDirectory(" /w/sub/../ "));

    EXPECT_EQ(switching.count(), 0);
    EXPECT_TRUE(fakes.log.calls().isEmpty());
    EXPECT_EQ(model.configErrorMessage(), "config error");
    EXPECT_EQ(model.loadedConfigDirectoryPath(), "/w");
}

TEST_F(WorkspaceOperationsTest, ARefusedFolderIsAnnouncedAndLeavesEverythingAsItWas)
{
    AppModel &model = modelAt("/w");
    fillWorkspaceState(model);
    const SSHWorkspaceDirectoryError refusal(SSHWorkspaceDirectoryError::Kind::notDirectory, "/w/file");
    // The validator refuses the folder as not a directory, so the switch stops before writing
    // settings or touching storage.
    fakes.workspaceValidator->refusal = refusal;
    QSignalSpy switching(&model, &AppModel::isChangingSSHDirectoryChanged);

    test::awaitTask(model.changeSSHDirectory("/w/file"));

    EXPECT_EQ(noticeOf(model), "danger: " + refusal.description());
    EXPECT_EQ(switching.count(), 2) << "raised, then dropped";
    EXPECT_FALSE(model.isChangingSSHDirectory());
    EXPECT_EQ(model.sshDirectoryPath(), "/w");
    EXPECT_FALSE(fakes.settings->writes.contains("sshDirectoryPath"));
    EXPECT_EQ(model.configEntries(), QList<SSHConfigEntry> { configEntry("web", 1) });
    EXPECT_EQ(model.configErrorMessage(), "config error");
    EXPECT_EQ(model.configHostStatuses().size(), 1);
    // No logged call mentions Storage, so no list was read or cleared.
    EXPECT_TRUE(fakes.log.calls().filter("Storage").isEmpty());
}

TEST_F(WorkspaceOperationsTest, OverlappingSwitchesKeepTheFlagUpUntilTheLastEndsAndTheFirstLandsNothing)
{
    AppModel &model = modelAt("/w");

    auto first = model.changeSSHDirectory("/a");
    auto second = model.changeSSHDirectory("/b");
    // Each running switch is counted, and the busy flag follows that count rather than whichever
    // switch ends first.
    EXPECT_EQ(model.activeDirectoryChangeCount(), 2);

    configLoads()[0].gate.resolve({ configEntry("from-a", 1) });
    knownHostsLoads()[0].gate.resolve({ knownHostEntry("from-a", 1) });
    // The first switch finishes while /b is newer. Its entries are discarded, and the lists stay
    // as the /b reset left them.
    test::awaitTask(std::move(first));
    EXPECT_TRUE(model.isChangingSSHDirectory());
    EXPECT_TRUE(model.configEntries().isEmpty());
    EXPECT_TRUE(model.knownHostEntries().isEmpty());

    configLoads()[1].gate.resolve({ configEntry("from-b", 1) });
    knownHostsLoads()[1].gate.resolve({});
    // Only when the last switch ends does the flag drop and its own results land.
    test::awaitTask(std::move(second));
    EXPECT_FALSE(model.isChangingSSHDirectory());
    EXPECT_EQ(model.configEntries(), QList<SSHConfigEntry> { configEntry("from-b", 1) });
}

TEST_F(WorkspaceOperationsTest, AWrongBinaryChangesNothingAndIsAnnounced)
{
    // The chosen path is a wrong binary and the default path is missing. The configured
    // /opt/bin/ssh-keygen has no status set and reads as available.
    fakes.externalToolValidator->setStatus("/opt/tools/keygen", ExternalToolStatus::invalidBinary("/opt/tools/keygen"));
    fakes.externalToolValidator->setStatus("/usr/bin/ssh-keygen", ExternalToolStatus::missing("/usr/bin/ssh-keygen"));
    fakes.settings->values.insert("sshKeygenPath", "/opt/bin/ssh-keygen");
    AppModel &model = createModel();

    test::awaitTask(model.setSSHKeygenPath("/opt/tools/keygen"));
    // The chosen path and the reset to the default are both refused with the same danger notice.
    EXPECT_EQ(noticeOf(model), "danger: Wrong binary selected");
    model.setNotification(std::nullopt);
    test::awaitTask(model.resetSSHKeygenPath());
    EXPECT_EQ(noticeOf(model), "danger: Wrong binary selected");

    // Neither refusal moves the path, writes settings or reaches key storage.
    EXPECT_EQ(model.sshKeygenPath(), "/opt/bin/ssh-keygen");
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::available("/opt/bin/ssh-keygen"));
    EXPECT_FALSE(fakes.settings->writes.contains("sshKeygenPath"));
    EXPECT_EQ(fakes.keyStorage->calls.updateSSHKeygenPath.count(), 0u);
}

TEST_F(WorkspaceOperationsTest, AnAcceptedBinaryMovesEverywhereAndIsAnnouncedByItsStatusAfterTheWait)
{
    struct Case {
        const char *what;
        std::optional<ExternalToolStatus> statusDuringWait;
        QString notice;
    };
    const Case cases[] = {
        { "still available", std::nullopt, "success: Updated ssh-keygen path" },
        { "gone during the wait",
          ExternalToolStatus::missing("/opt/bin/ssh-keygen"),
          "warning: " + *ExternalToolStatus::missing("/opt/bin/ssh-keygen").warningMessage() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fakes.externalToolValidator->clearStatuses();
        AppModel &model = createModel();
        auto &updates = fakes.keyStorage->calls.updateSSHKeygenPath;

        // The path is trimmed and its .. segment resolved before it is checked.
        auto task = model.setSSHKeygenPath(" /opt/x/../bin/ssh-keygen ");
        // Lets the validator's checks finish, so the accepted path is already in the model, the
        // preferences and the key storage while the storage update is still unanswered.
        test::settleBackgroundChecks();
        EXPECT_EQ(model.sshKeygenPath(), "/opt/bin/ssh-keygen");
        EXPECT_EQ(fakes.preferences->sshKeygenPath(), "/opt/bin/ssh-keygen");
        EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::available("/opt/bin/ssh-keygen"));
        EXPECT_EQ(std::get<0>(updates.last().arguments), "/opt/bin/ssh-keygen");
        if (c.statusDuringWait) {
            fakes.externalToolValidator->setStatus("/opt/bin/ssh-keygen", *c.statusDuringWait);
            // A refresh during the wait replaces the status. The notice is chosen from this later
            // status, giving the missing path's warning instead of success.
            test::awaitTask(model.refreshSSHKeygenStatus());
        }
        updates.last().gate.resolve();
        test::awaitTask(std::move(task));
        EXPECT_EQ(noticeOf(model), c.notice);
    }
}

TEST_F(WorkspaceOperationsTest, ARefreshOnlyChecksTheConfiguredPathAgain)
{
    fakes.settings->values.insert("sshKeygenPath", "/opt/bin/ssh-keygen");
    AppModel &model = createModel();
    // The status is set after construction, so only the refresh can see it.
    fakes.externalToolValidator->setStatus("/opt/bin/ssh-keygen", ExternalToolStatus::notExecutable("/opt/bin/ssh-keygen"));
    QSignalSpy statusChanges(&model, &AppModel::sshKeygenStatusChanged);

    test::awaitTask(model.refreshSSHKeygenStatus());

    // One status signal and no settings write: a refresh checks again without changing the path or
    // announcing anything.
    EXPECT_EQ(statusChanges.count(), 1);
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::notExecutable("/opt/bin/ssh-keygen"));
    EXPECT_EQ(model.sshKeygenPath(), "/opt/bin/ssh-keygen");
    EXPECT_TRUE(fakes.settings->writes.isEmpty());
    EXPECT_EQ(noticeOf(model), "");
}

TEST_F(WorkspaceOperationsTest, ALateCheckNeverOverridesAChangeOfTheBinaryBegunAfterIt)
{
    const QString configured = "/opt/bin/ssh-keygen";
    const QString older = "/opt/older/ssh-keygen";
    const QString newer = "/opt/newer/ssh-keygen";
    auto &validator = *fakes.externalToolValidator;
    fakes.settings->values.insert("sshKeygenPath", configured);
    // Storage updates answer at once, so only the validator holds decide the order of events.
    fakes.keyStorage->calls.updateSSHKeygenPath.answerWith();
    AppModel &model = createModel();

    // A re-check of the configured path ends after a change began: the change decides.
    validator.setStatus(configured, ExternalToolStatus::missing(configured));
    // Holding both paths lets the re-check of the configured path, which would report it missing,
    // end while the change to newer is still being checked.
    validator.hold(configured);
    validator.hold(newer);
    QCoro::Task<void> recheck = model.refreshSSHKeygenStatus();
    QCoro::Task<void> change = model.setSSHKeygenPath(newer);
    validator.release(configured);
    test::awaitTask(std::move(recheck));
    // The re-check ended after the change began, so its missing result is dropped and the earlier
    // available status remains.
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::available(configured));

    // A re-check begun while the change runs does not drop the change.
    QCoro::Task<void> laterRecheck = model.refreshSSHKeygenStatus();
    validator.release(newer);
    test::awaitTask(std::move(change));
    test::awaitTask(std::move(laterRecheck));
    EXPECT_EQ(model.sshKeygenPath(), newer);
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::available(newer));
    EXPECT_EQ(noticeOf(model), "success: Updated ssh-keygen path");

    // An older change that ends after a newer one lands nothing and says nothing.
    model.setNotification(std::nullopt);
    validator.clearStatuses();
    validator.setStatus(older, ExternalToolStatus::invalidBinary(older));
    validator.hold(older);
    // The older change, to an invalid binary, is held while a newer change back to the configured
    // path runs to its end.
    QCoro::Task<void> olderChange = model.setSSHKeygenPath(older);
    test::awaitTask(model.setSSHKeygenPath(configured));
    // The newer change's own notice is cleared, so any notice left afterwards could only come from
    // the older change.
    model.setNotification(std::nullopt);
    validator.release(older);
    test::awaitTask(std::move(olderChange));
    EXPECT_EQ(model.sshKeygenPath(), configured);
    // Released last, the older change neither moves the path nor announces its invalid binary.
    EXPECT_EQ(noticeOf(model), "");
}

// The real storages, checker and validator against a workspace on disk; hosts on loopback only.
TEST_F(WorkspaceOperationsTest, SwitchingToARealWorkspaceLoadsItsListsAndChecksItsHosts)
{
    QTcpServer listener;
    // The listener gives the host named open a loopback port with a server on it.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    quint16 closedPort = 0;
    {
        // The probe holds a port while it listens and releases it at the end of this scope, giving
        // the host named closed a loopback port with no server from this test.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const test::TempWorkspace keys;
    // A generated key pair in a separate folder provides the public key that known_hosts lists for
    // 127.0.0.1.
    const QByteArray publicKey = keys.read(QFileInfo(keys.makeKey("host_key")).fileName() + ".pub");
    const test::TempWorkspace workspace;
    // Three Host blocks: open and closed point at loopback ports, and * only sets an option.
    workspace.write("config", QString("Host open\n  HostName 127.0.0.1\n  Port %1\n\n"
                                      "Host closed\n  HostName 127.0.0.1\n  Port %2\n\n"
                                      "Host *\n  ServerAliveInterval 30\n")
                                  .arg(listener.serverPort())
                                  .arg(closedPort)
                                  .toUtf8());
    workspace.write("known_hosts", "127.0.0.1 " + publicKey);

    AppModelDependencies dependencies = fakes.dependencies();
    // The real components share one FileSystem; the other dependencies remain the fakes.
    const auto files = std::make_shared<const FileSystem>();
    dependencies.keyStorage = std::make_shared<SSHKeyStorage>(SSHKeyStore(files, "/usr/bin/ssh-keygen"));
    dependencies.configStorage = std::make_shared<SSHConfigStorage>(files);
    dependencies.knownHostsStorage = std::make_shared<SSHKnownHostsStorage>();
    dependencies.hostReachabilityChecker = std::make_shared<SSHHostReachabilityChecker>();
    dependencies.workspaceValidator = std::make_shared<SSHWorkspaceValidator>(files);
    // The model starts in the key folder, so the move to the workspace is a real change.
    fakes.settings->values.insert("sshDirectoryPath", keys.path());
    AppModel model({}, {}, std::nullopt, dependencies);

    test::awaitTask(model.changeSSHDirectory(workspace.path()));

    EXPECT_FALSE(model.isChangingSSHDirectory());
    EXPECT_EQ(model.sshDirectoryPath(), workspace.path());
    EXPECT_EQ(model.configErrorMessage(), std::nullopt);
    EXPECT_EQ(model.knownHostsErrorMessage(), std::nullopt);
    // All three Host blocks become entries, and the first one is selected.
    ASSERT_EQ(model.configEntries().size(), 3);
    EXPECT_EQ(model.selectedConfigEntryID(), model.configEntries()[0].id());
    ASSERT_EQ(model.knownHostEntries().size(), 1);
    EXPECT_EQ(model.knownHostEntries()[0].hosts(), "127.0.0.1");

    // Host checks are still running when the switch returns, so the test waits up to 15 seconds
    // for them to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCheckingConfigHosts(); }, 15000));
    // Entries 0 and 1 come out reachable and unreachable, and the * entry gets no status.
    EXPECT_EQ(model.configHostStatuses(),
              (QHash<QString, SSHConfigHostReachabilityStatus> {
                  { model.configEntries()[0].id(), SSHConfigHostReachabilityStatus::reachable },
                  { model.configEntries()[1].id(), SSHConfigHostReachabilityStatus::unreachable } }));
    EXPECT_EQ(noticeOf(model), "");
}
