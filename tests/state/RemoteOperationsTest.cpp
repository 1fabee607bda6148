/*
 * Tests the model's three remote actions: a terminal session, ssh-copy-id in a terminal, and an
 * in-app deployment. They use fake config storage and a fake actuator that record calls in one
 * log. Some tests use the real SSHConfigStorage on a temporary workspace instead. The tests cover
 * how a typed target becomes an appended Host block and when that save happens relative to the
 * launch or deployment. They also cover validation of targets and aliases before any call, notices
 * that appear only after success, copied ssh commands and their quoting, and how the default key
 * to deploy is picked from a block's IdentityFile. Free functions wrap the actions with one
 * signature so that case tables can loop over them.
 */
#include "ModelTest.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "common/AppError.h"
#include "common/Paths.h"
#include "TempWorkspace.h"
#include "config/SSHConfigStorage.h"
#include "remote/SSHHostRemoteActionError.h"

#include <functional>

using namespace velmora;
using test::configEntry;
using test::keyItem;
using test::noticeOf;

namespace {

// Thrown by the fake storage's apply to make a save fail. Tests catch it by its type.
struct StorageError : AppError {
    [[nodiscard]] QString description() const override { return "Read-only file system"; }
};

// The three actions as the Keys tab's sheets start them: the selected key with a typed target.
using KeyOperation = std::function<QCoro::Task<void>(AppModel &, QString target, int port, bool save, QString alias)>;

// The alias reaches the destination only when save is true. Otherwise it is an empty QString, and
// the tests expect that empty alias to mean that no block is saved.
SSHRemoteDestination typed(const QString &target, int port, bool save, const QString &alias)
{
    return SSHRemoteDestination::typedTarget(target, port, save ? alias : QString());
}

// Gives an empty path when no key is selected or the selected key has no public file. The deploy
// tests expect the model to refuse that path with missingPublicKey.
QString selectedPublicKey(const AppModel &m) { return m.selectedKey() ? m.selectedKey()->publicKeyPath.value_or("") : ""; }

QCoro::Task<void> connectInTerminal(AppModel &m, QString target, int port, bool save, QString alias)
{
    return m.connectInTerminal(typed(target, port, save, alias));
}

QCoro::Task<void> copyIDInTerminal(AppModel &m, QString target, int port, bool save, QString alias)
{
    return m.deployInTerminal(typed(target, port, save, alias), selectedPublicKey(m));
}

// Every in-app deployment here passes the password "password". The ordering test checks that it
// reaches the actuator unchanged.
QCoro::Task<void> deployInApp(AppModel &m, QString target, int port, bool save, QString alias)
{
    return m.deployInApp(typed(target, port, save, alias), selectedPublicKey(m), "password");
}

QString home() { return paths::homeDirectory(); }

// Adds an IdentityFile field with the id "<entry id>:identityfile". The value is taken raw, so
// tests can give quoted values or values with trailing comments.
SSHConfigEntry entryWithIdentityFile(const QString &host, const QString &identityFile)
{
    const SSHConfigEntry entry = configEntry(host, 1);
    return test::withField(entry, { entry.id() + ":identityfile", "IdentityFile", identityFile, "identityfile" });
}

class RemoteOperationsTest : public test::ModelTest {
protected:
    // A model with one selected key; config writes and reloads succeed at once, deployments too.
    AppModel &createRemoteModel(const SSHKeyItem &key = keyItem("work", "2024-01-01T00:00:00Z"))
    {
        AppModel &model = createModel({ key });
        // "/w" is the workspace that the expectations below see passed to apply and to the
        // actuator.
        model.setSSHDirectoryPath("/w");
        fakes.configStorage->calls.apply.answerWith();
        // Every reload after a save returns the single block "saved", unless a test answers
        // differently.
        fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> { configEntry("saved", 1) });
        fakes.remoteActuator->calls.deployInApp.answerWith();
        // The log is cleared so that each test sees only the calls made by its own actions.
        fakes.log.clear();
        return model;
    }

    // The Host block the last save appended: its alias, then "<keyword> <value>" per property.
    QStringList savedBlock()
    {
        // Reads the arguments of the last apply. std::get throws std::bad_variant_access if that
        // mutation was not an AddUnlessNamed.
        const auto &[mutation, directory, indentation, backupLimit] = fakes.configStorage->calls.apply.last().arguments;
        const SSHConfigHostSaveRequest &request = std::get<SSHConfigMutation::AddUnlessNamed>(mutation.change).request;
        QStringList lines { "Host " + request.host };
        for (const SSHConfigHostPropertyValue &property : request.properties)
            lines.append(property.name + " " + property.value);
        return lines;
    }
};

} // namespace

// Each case goes through ssh-copy-id with the alias "  web \n", which is saved as "web". The
// target is trimmed and split at its first "@" into User and HostName: "a@b@c" gives user a and
// host b@c. An empty user part adds no User line. Ports 22 and 0 add no Port line. A key under
// ~/.ssh is written with "~". A key elsewhere keeps its absolute path. A public-only key adds
// neither IdentityFile nor IdentitiesOnly.
TEST_F(RemoteOperationsTest, TheSavedHostBlockIsBuiltFromTheTargetPortAndKey)
{
    const SSHKeyItem inHome = keyItem("id_work", "2024-01-01T00:00:00Z", SSHKeyKind::completePair, home() + "/.ssh");
    const SSHKeyItem outside = keyItem("id_ops", "2024-01-01T00:00:00Z", SSHKeyKind::completePair, "/opt/keys");
    const SSHKeyItem publicOnly = keyItem("card", "2024-01-01T00:00:00Z", SSHKeyKind::publicKey, home());
    struct Case {
        QString target;
        int port;
        SSHKeyItem key;
        QStringList block;
    };
    const Case cases[] = {
        { " deploy@web.example \n", 2222, inHome,
          { "Host web", "HostName web.example", "User deploy", "Port 2222", "IdentityFile ~/.ssh/id_work",
            "IdentitiesOnly yes" } },
        { "web.example", 22, inHome,
          { "Host web", "HostName web.example", "IdentityFile ~/.ssh/id_work", "IdentitiesOnly yes" } },
        { "@web.example", 0, outside,
          { "Host web", "HostName web.example", "IdentityFile /opt/keys/id_ops", "IdentitiesOnly yes" } },
        { "deploy@", 22, outside,
          { "Host web", "HostName deploy@", "User deploy", "IdentityFile /opt/keys/id_ops", "IdentitiesOnly yes" } },
        { "a@b@c", 2200, publicOnly, { "Host web", "HostName b@c", "User a", "Port 2200" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        AppModel &model = createRemoteModel(c.key);
        // These two settings are set here and must come out unchanged in apply's arguments below.
        model.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::twoSpaces);
        model.setConfigBackupLimit(2);
        test::awaitTask(copyIDInTerminal(model, c.target, c.port, true, "  web \n"));
        EXPECT_EQ(savedBlock(), c.block);
        const auto &[mutation, directory, indentation, backupLimit] = fakes.configStorage->calls.apply.last().arguments;
        EXPECT_EQ(directory, "/w");
        EXPECT_EQ(indentation, SSHConfigHostPropertyIndentation::twoSpaces);
        EXPECT_EQ(backupLimit, 2);
    }
}

TEST_F(RemoteOperationsTest, AnInAppDeploymentNamesThePublicKeyFileOnce)
{
    // The public key path is the key file itself. The notice is expected to name card.pub exactly
    // as it is.
    SSHKeyItem publicAlone = keyItem("card.pub", "2024-01-01T00:00:00Z", SSHKeyKind::publicKey);
    publicAlone.publicKeyPath = publicAlone.filePath;
    AppModel &model = createRemoteModel(publicAlone);
    test::awaitTask(deployInApp(model, "deploy@web", 22, false, ""));
    EXPECT_EQ(noticeOf(model), "success: Deployed card.pub to deploy@web");
}

TEST_F(RemoteOperationsTest, TerminalSessionsSaveBeforeTheyLaunchAndAnInAppDeploymentOnlyAfterSuccess)
{
    // Connect and ssh-copy-id save and reload before they launch. The in-app deployment installs
    // the key first and saves only afterwards.
    struct Case {
        const char *name;
        KeyOperation run;
        QStringList calls;
        QString notice;
    };
    const Case cases[] = {
        { "connect", connectInTerminal,
          { "configStorage.apply", "configStorage.loadEntries", "remote.connectInTerminal" },
          "success: Opened SSH session for deploy@web in a terminal window" },
        { "ssh-copy-id in a terminal", copyIDInTerminal,
          { "configStorage.apply", "configStorage.loadEntries", "remote.deployInTerminal" },
          "success: Launched ssh-copy-id for deploy@web in a terminal window" },
        { "in-app deployment", deployInApp,
          { "remote.deployInApp", "configStorage.apply", "configStorage.loadEntries" },
          "success: Deployed work.pub to deploy@web" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppModel &model = createRemoteModel();
        test::awaitTask(c.run(model, "deploy@web", 2222, true, "web"));
        EXPECT_EQ(fakes.log.calls(), c.calls);
        EXPECT_EQ(noticeOf(model), c.notice);

        // A save that fails stops a launch, and fails a deployment whose key is already installed.
        fakes.configStorage->calls.apply.failWith(StorageError {});
        // The notice is cleared so that the success from the first pass cannot satisfy the nullopt
        // check.
        fakes.log.clear();
        model.setNotification(std::nullopt);
        EXPECT_THROW(test::awaitTask(c.run(model, "deploy@web", 2222, true, "web")), StorageError);
        // The log is cut just after apply: for connect that leaves only "configStorage.apply", and
        // for the in-app deployment it leaves "remote.deployInApp" then "configStorage.apply". So
        // a failed save skips the reload and the launch.
        EXPECT_EQ(fakes.log.calls(), c.calls.mid(0, c.calls.indexOf("configStorage.apply") + 1));
        EXPECT_EQ(model.notification(), std::nullopt);
    }
    // The destination reaches the actuator as the sheet made it.
    const SSHRemoteDestination destination = typed("deploy@web", 2222, true, "web");
    // Only the first, successful pass of each case reaches the actuator. launch[0] comes from
    // connect with the private key, and launch[1] comes from ssh-copy-id with the public key.
    const auto &launch = fakes.remoteActuator->launches;
    EXPECT_EQ(launch[0], (test::FakeRemoteActuator::Launch { destination, "/w/work", "/w" }));
    EXPECT_EQ(launch[1], (test::FakeRemoteActuator::Launch { destination, "/w/work.pub", "/w" }));
    EXPECT_EQ(fakes.remoteActuator->calls.deployInApp[0].arguments,
              std::make_tuple(destination, QString("/w/work.pub"), QString("password"), QString("/w")));
}

TEST_F(RemoteOperationsTest, NoBlockIsSavedInReadOnlyModeWithoutAnAliasOrWhenNotAsked)
{
    // Three reasons a save is skipped: read-only mode, save not asked for, and an alias that is
    // only white space. In each case the three actions still run and succeed.
    struct Case {
        const char *name;
        bool readOnly;
        bool save;
        QString alias;
    };
    const Case cases[] = {
        { "read-only mode", true, true, "web" },
        { "not asked", false, false, "web" },
        { "blank alias", false, true, " \t\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppModel &model = createRemoteModel();
        model.setReadOnlyModeEnabled(c.readOnly);
        for (const KeyOperation &run : { KeyOperation(connectInTerminal), KeyOperation(copyIDInTerminal), KeyOperation(deployInApp) })
            test::awaitTask(run(model, "web", 22, c.save, c.alias));
        EXPECT_EQ(fakes.log.calls(), QStringList({ "remote.connectInTerminal", "remote.deployInTerminal",
                                                   "remote.deployInApp" }));
        EXPECT_EQ(model.notification()->kind, AppNotificationKind::success);
    }
}

TEST_F(RemoteOperationsTest, AnInvalidTargetIsRefusedBeforeAnyBlockIsWritten)
{
    // An empty or blank target, a leading "-", a space or a control character must each be
    // refused. The refusal uses the invalidHostAlias kind, even though the fault is in the target.
    const std::pair<QString, QString> targets[] = {
        { "", "The target server is empty." },
        { "   ", "The target server is empty." },
        { "-oProxyCommand=touch${IFS}/tmp/x", "The target server cannot start with \"-\": ssh would read it as an option." },
        { "deploy@web example", "The target server cannot contain spaces." },
        { "web\x01", "The target server cannot contain control characters." },
    };
    AppModel &model = createRemoteModel();
    for (const auto &[target, reason] : targets) {
        // The in-app deployment is not part of this loop. Only the two terminal actions are
        // checked here.
        for (const KeyOperation &run : { KeyOperation(connectInTerminal), KeyOperation(copyIDInTerminal) }) {
            SCOPED_TRACE(target.toStdString());
            try {
                test::awaitTask(run(model, target, 22, true, "web"));
                ADD_FAILURE() << "the target was accepted";
            } catch (const SSHHostRemoteActionError &error) {
                EXPECT_EQ(error.kind(), SSHHostRemoteActionError::Kind::invalidHostAlias);
                EXPECT_EQ(error.description(), reason);
            }
        }
    }
    // The model is shared across all cases, so an empty log shows that no case reached storage or
    // the actuator.
    EXPECT_TRUE(fakes.log.calls().isEmpty()) << fakes.log.calls().join(", ").toStdString();
}

TEST_F(RemoteOperationsTest, ASavedBlockIsSelectedOnlyWhenNothingWasAndMarksTheConfigLoaded)
{
    // These flags are set so the test can see which ones a save clears. The missing flag is
    // expected to clear, while the earlier error message is expected to stay.
    AppModel &model = createRemoteModel();
    model.setConfigFileMissing(true);
    model.setConfigErrorMessage("earlier");
    fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> { configEntry("a", 1), configEntry("web", 4) });
    // Nothing is selected yet, and the reload of "a" and "web" is expected to select 4:web.
    test::awaitTask(connectInTerminal(model, "web", 22, true, "new"));
    EXPECT_EQ(model.selectedConfigEntryID(), "4:web");
    EXPECT_FALSE(model.isConfigFileMissing());
    EXPECT_EQ(model.loadedConfigDirectoryPath(), "/w");
    EXPECT_EQ(model.configErrorMessage(), "earlier");
    EXPECT_FALSE(model.isLoadingConfig());

    // With 1:a already selected, a later save must keep that selection while the list grows to
    // three entries.
    model.setSelectedConfigEntryID("1:a");
    fakes.configStorage->calls.loadEntries.answerWith(
        QList<SSHConfigEntry> { configEntry("a", 1), configEntry("web", 4), configEntry("web", 8) });
    test::awaitTask(connectInTerminal(model, "web", 22, true, "new"));
    EXPECT_EQ(model.selectedConfigEntryID(), "1:a");
    EXPECT_EQ(model.configEntries().size(), 3);
}

TEST_F(RemoteOperationsTest, WithoutAUsableKeyConnectingDoesNothingAndDeployingFails)
{
    // The only key is public-only. Connecting with it is expected to return without calling
    // anything and without a notice.
    AppModel &model = createRemoteModel(keyItem("card", "2024-01-01T00:00:00Z", SSHKeyKind::publicKey));
    test::awaitTask(connectInTerminal(model, "web", 22, true, "web"));
    // With no selected key, both deploy actions get an empty public key path and must throw
    // missingPublicKey.
    model.setSelectedKeyID(std::nullopt);
    for (const KeyOperation &run : { KeyOperation(copyIDInTerminal), KeyOperation(deployInApp) }) {
        try {
            test::awaitTask(run(model, "web", 22, true, "web"));
            ADD_FAILURE() << "deployed without a key";
        } catch (const SSHHostRemoteActionError &error) {
            EXPECT_EQ(error.kind(), SSHHostRemoteActionError::Kind::missingPublicKey);
        }
    }
    EXPECT_TRUE(fakes.log.calls().isEmpty());
    EXPECT_EQ(model.notification(), std::nullopt);
}

TEST_F(RemoteOperationsTest, ACopiedCommandNamesTheAliasConnectUsesQuotedForTheShellOrIsRefusedAsConnectIs)
{
    // Plain aliases are copied unquoted. web;reboot is expected in double quotes. Aliases holding
    // $, a backtick, a double quote or a backslash are expected in single quotes, with each '
    // written as '\''. A trailing "#" comment and surrounding double quotes are dropped, as ssh
    // reads them.
    const std::pair<QString, QString> copied[] = {
        { "web-1.example.com", "ssh web-1.example.com" },
        { "deploy@10.0.0.1:22", "ssh deploy@10.0.0.1:22" },
        { "web;reboot", "ssh \"web;reboot\"" },
        { "$(reboot)", "ssh '$(reboot)'" },
        { "`reboot`it's", "ssh '`reboot`it'\\''s'" },
        { "a\"b", "ssh 'a\"b'" },
        { "back\\slash", "ssh 'back\\slash'" },
        // The patterns as ssh reads them.
        { "web # production", "ssh web" },
        { "\"web\"", "ssh web" },
    };
    AppModel &model = createRemoteModel();
    for (const auto &[host, command] : copied) {
        SCOPED_TRACE(host.toStdString());
        model.copySSHCommand(configEntry(host, 1));
        EXPECT_EQ(fakes.keyActions->copies.last().text, command);
        // A copied command sets no clipboard clearing delay.
        EXPECT_EQ(fakes.keyActions->copies.last().clearAfterSeconds, std::nullopt);
        EXPECT_EQ(noticeOf(model), "success: Copied '" + command + "' to the clipboard");
    }

    // "-o ProxyCommand=reboot" is two words, so it gets the several-hosts reason rather than the
    // option reason.
    const std::pair<QString, QString> refused[] = {
        { "web web.example.com", "This Host entry names several hosts and cannot be connected to directly." },
        { "-o ProxyCommand=reboot", "This Host entry names several hosts and cannot be connected to directly." },
        { "*.example.com", "This Host entry uses wildcard patterns and cannot be connected to directly." },
        { "-oProxyCommand=reboot", "This Host entry's alias starts with \"-\", which ssh would read as an option." },
        { "\"my host\"", "This Host entry's alias holds white space and cannot be connected to directly." },
    };
    // Each refusal shows a danger notice and copies nothing, so the copy count must stay at this
    // value.
    const qsizetype copies = fakes.keyActions->copies.size();
    for (const auto &[host, reason] : refused) {
        SCOPED_TRACE(host.toStdString());
        model.copySSHCommand(configEntry(host, 1));
        EXPECT_EQ(noticeOf(model), "danger: " + reason);
    }
    EXPECT_EQ(fakes.keyActions->copies.size(), copies);
}

TEST_F(RemoteOperationsTest, TheDefaultKeyToDeployFollowsTheBlocksIdentityFile)
{
    const QString ssh = home() + "/.ssh";
    AppModel &model = createModel({ keyItem("work", "2024-02-01T00:00:00Z", SSHKeyKind::completePair, ssh),
                                    keyItem("old", "2024-01-01T00:00:00Z", SSHKeyKind::completePair, ssh) });
    model.setOtherKeys({ keyItem("card", "2024-01-01T00:00:00Z", SSHKeyKind::publicKey, ssh),
                         keyItem("lone", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey, ssh) });
    // Complete pairs and public-only keys are offered, each with its .pub path. The private-only
    // key "lone" is left out.
    EXPECT_EQ(model.deployablePublicKeyOptions(),
              QList<DeployableSSHPublicKeyOption>({ { "work", ssh + "/work.pub", "ED25519" },
                                                    { "old", ssh + "/old.pub", "ED25519" },
                                                    { "card", ssh + "/card.pub", "ED25519" } }));

    // A block without IdentityFile falls back to work.pub, the first option. "~/.ssh/old" expands
    // and maps to old.pub. A path that is already a .pub matches itself. An unknown path falls
    // back to work.pub. A quoted value with a trailing comment is read as ~/.ssh/old.
    const std::pair<SSHConfigEntry, QString> cases[] = {
        { configEntry("web", 1), ssh + "/work.pub" },
        { entryWithIdentityFile("web", "~/.ssh/old"), ssh + "/old.pub" },
        { entryWithIdentityFile("web", ssh + "/card.pub"), ssh + "/card.pub" },
        { entryWithIdentityFile("web", "/elsewhere/key"), ssh + "/work.pub" },
        { entryWithIdentityFile("web", "\"~/.ssh/old\"  # the old one"), ssh + "/old.pub" },
    };
    for (const auto &[entry, path] : cases)
        EXPECT_EQ(model.defaultDeployPublicKeyPath(entry), path);

    model.setKeys({});
    model.setOtherKeys({});
    // With no keys at all, there is no default.
    EXPECT_EQ(model.defaultDeployPublicKeyPath(configEntry("web", 1)), std::nullopt);
}

TEST_F(RemoteOperationsTest, HostBlockSessionsAnnounceTheirHostAndPassTheWorkspaceOn)
{
    AppModel &model = createRemoteModel();
    // A destination made from an existing Host block, rather than from a typed target.
    const SSHRemoteDestination web = SSHRemoteDestination::hostBlock(configEntry("web", 1));

    test::awaitTask(model.connectInTerminal(web));
    EXPECT_EQ(noticeOf(model), "success: Opened SSH session for web in a terminal window");
    test::awaitTask(model.deployInTerminal(web, "/w/work.pub"));
    EXPECT_EQ(noticeOf(model), "success: Launched ssh-copy-id for web in a terminal window");
    // The empty password is passed through as given.
    test::awaitTask(model.deployInApp(web, "/w/work.pub", ""));
    EXPECT_EQ(noticeOf(model), "success: Deployed public key to web");
    // A Host block is never saved, and connecting to it needs no key.
    EXPECT_EQ(fakes.log.calls(), QStringList({ "remote.connectInTerminal", "remote.deployInTerminal", "remote.deployInApp" }));
    // Connect launches with no key path, and ssh-copy-id launches with the given public key.
    EXPECT_EQ(fakes.remoteActuator->launches,
              QList<test::FakeRemoteActuator::Launch>({ { web, std::nullopt, "/w" }, { web, "/w/work.pub", "/w" } }));
    EXPECT_EQ(fakes.remoteActuator->calls.deployInApp[0].arguments,
              std::make_tuple(web, QString("/w/work.pub"), QString(""), QString("/w")));

    // From here on, every terminal launch throws. Both terminal actions must pass the error on and
    // leave the cleared notice empty.
    fakes.remoteActuator->terminalFailure = [] { throw SSHHostRemoteActionError::terminalLaunchFailed(); };
    model.setNotification(std::nullopt);
    EXPECT_THROW(test::awaitTask(model.connectInTerminal(web)), SSHHostRemoteActionError);
    EXPECT_THROW(test::awaitTask(model.deployInTerminal(web, "/w/work.pub")), SSHHostRemoteActionError);
    EXPECT_EQ(model.notification(), std::nullopt);
}

TEST_F(RemoteOperationsTest, AnAliasThatTheConfigOnDiskNamesIsNotSavedAgain)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> config; // none: no config file
        bool appended;
    };
    // Whether the alias counts as already present is judged against the file on disk. An exact
    // alias counts, even as one of several patterns next to a quoted name and a comment. A
    // different case does not count, a wildcard that would match it does not count, and a missing
    // file does not count.
    const Case cases[] = {
        { "existing alias", "Host web\n    HostName old.example\n", false },
        { "one of several patterns", "Host db web \"staging\" # servers\n    User ops\n", false },
        { "other case: another host for ssh", "Host Web\n    HostName old.example\n", true },
        { "a pattern that only matches it", "Host w*\n    User ops\n", true },
        { "missing file", std::nullopt, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempWorkspace workspace;
        if (c.config)
            workspace.write("config", *c.config, 0600);
        // The model's list is empty: only the file on disk can name the alias.
        AppModelDependencies dependencies = fakes.dependencies();
        dependencies.configStorage = std::make_shared<SSHConfigStorage>();
        // The list of config entries is empty and the only key is work; the expected block names
        // /w/work as its IdentityFile.
        AppModel model({ keyItem("work", "2024-01-01T00:00:00Z") }, {}, std::nullopt, dependencies);
        model.setSSHDirectoryPath(workspace.path());
        QSignalSpy busy(&model, &AppModel::isLoadingConfigChanged);

        test::awaitTask(connectInTerminal(model, "deploy@web.example", 22, true, " web "));

        const QByteArray block = "Host web\n    HostName web.example\n    User deploy\n    IdentityFile /w/work\n"
                                 "    IdentitiesOnly yes\n";
        const QByteArray before = c.config.value_or("");
        // A non-empty file gets a blank line before the appended block. A missing file ends up
        // holding only the block.
        EXPECT_EQ(workspace.read("config"), c.appended ? (before.isEmpty() ? block : before + "\n" + block) : before);
        EXPECT_EQ(noticeOf(model), c.appended ? "success: Opened SSH session for deploy@web.example in a terminal window"
                                              : "success: Opened SSH session for deploy@web.example in a terminal window"
                                                " (Host web is already in SSH config)");
        // Two changes mean a single on/off pair of isLoadingConfig for the whole action.
        EXPECT_EQ(busy.count(), 2) << "the save ran outside the config operation's busy counter";
        EXPECT_FALSE(model.isLoadingConfig());
    }
}

TEST_F(RemoteOperationsTest, ABlockSshRefusesNamesItsAliasAndALineElsewhereOnlyItsPlaceAndNothingIsWritten)
{
    const QByteArray plain = "Host old\n    HostName old.example\n";
    const QByteArray badLine = "Host old\n    UseKeychain yes\n";
    const QString elsewhere = " line 2 (Host old): Bad configuration option: usekeychain";
    struct Case {
        QString alias;
        QString target;
        QByteArray config;
        QString description; // "<config>" stands for the config's path
    };
    // The real storage refuses these aliases and quotes the alias after trimming: " db'prod "
    // appears as db'prod. When the existing config already has a line that ssh rejects, the error
    // names that file and line. When both faults occur, the two messages are joined by a newline.
    const Case cases[] = {
        { "web$1", "deploy@web.example", plain,
          "Unable to save the SSH config Host alias web$1: hostname contains invalid characters" },
        { " db'prod ", "deploy@web.example", plain,
          "Unable to save the SSH config Host alias db'prod: hostname contains invalid characters" },
        { "web", "de\"ploy@web.example", plain, "Unable to save the SSH config Host alias web: invalid quotes" },
        // The new block is not at fault: the line that is says where it is.
        { "web", "deploy@web.example", badLine, "<config>" + elsewhere },
        { "web", "de\"ploy@web.example", badLine,
          "Unable to save the SSH config Host alias web: invalid quotes\n<config>" + elsewhere },
    };
    struct Operation {
        const char *name;
        KeyOperation run;
        QStringList calls; // of the actuator: an in-app deployment installs the key before it saves
    };
    const Operation operations[] = {
        { "connect", connectInTerminal, {} },
        { "ssh-copy-id in a terminal", copyIDInTerminal, {} },
        { "in-app deployment", deployInApp, { "remote.deployInApp" } },
    };
    // Set once for every case and operation, so that each in-app deployment reaches its save.
    fakes.remoteActuator->calls.deployInApp.answerWith();
    for (const Case &c : cases) {
        for (const Operation &operation : operations) {
            SCOPED_TRACE(c.alias.toStdString() + " " + c.target.toStdString() + " " + c.config.toStdString() + " "
                         + operation.name);
            const test::TempWorkspace workspace;
            workspace.write("config", c.config, 0600);
            AppModelDependencies dependencies = fakes.dependencies();
            dependencies.configStorage = std::make_shared<SSHConfigStorage>();
            AppModel model({ keyItem("work", "2024-01-01T00:00:00Z") }, {}, std::nullopt, dependencies);
            model.setSSHDirectoryPath(workspace.path());
            fakes.log.clear();

            try {
                // Every combination must throw an AppError whose description matches the case,
                // leave the file byte for byte as it was, and show no notice.
                test::awaitTask(operation.run(model, c.target, 22, true, c.alias));
                ADD_FAILURE() << "the alias was saved";
            } catch (const AppError &error) {
                EXPECT_EQ(error.description().toStdString(),
                          QString(c.description).replace("<config>", workspace.filePath("config")).toStdString());
            }
            EXPECT_EQ(workspace.read("config"), c.config);
            EXPECT_EQ(fakes.log.calls(), operation.calls);
            EXPECT_EQ(model.notification(), std::nullopt);
        }
    }
}

TEST_F(RemoteOperationsTest, TwoSavesOfOneAliasStartedTogetherLeaveOneBlock)
{
    const test::TempWorkspace workspace;
    AppModelDependencies dependencies = fakes.dependencies();
    dependencies.configStorage = std::make_shared<SSHConfigStorage>();
    AppModel model({ keyItem("work", "2024-01-01T00:00:00Z") }, {}, std::nullopt, dependencies);
    model.setSSHDirectoryPath(workspace.path());

    QStringList notices;
    QObject::connect(&model, &AppModel::notificationChanged, [&] {
        if (model.notification())
            notices.append(noticeOf(model));
    });

    // Both saves start before either is awaited. The first writes its block, and the second is
    // expected to find web already there and only append its note to the notice.
    QCoro::Task<void> first = connectInTerminal(model, "deploy@one.example", 22, true, "web");
    QCoro::Task<void> second = copyIDInTerminal(model, "deploy@two.example", 22, true, "web");
    test::awaitTask(std::move(first));
    test::awaitTask(std::move(second));

    EXPECT_EQ(workspace.read("config"), "Host web\n    HostName one.example\n    User deploy\n    IdentityFile /w/work\n"
                                        "    IdentitiesOnly yes\n");
    // The order in which the two notices arrive is not fixed by the test, so they are sorted
    // before comparing.
    notices.sort();
    EXPECT_EQ(notices, QStringList({ "success: Launched ssh-copy-id for deploy@two.example in a terminal window"
                                     " (Host web is already in SSH config)",
                                     "success: Opened SSH session for deploy@one.example in a terminal window" }));
    EXPECT_EQ(model.configEntries().size(), 1);
}

TEST_F(RemoteOperationsTest, AnAliasThatSshWouldReadAsAnOptionIsRefusedBeforeAnything)
{
    AppModel &model = createRemoteModel();
    const QString optionLike = "The SSH config Host alias cannot start with \"-\": ssh would read it as an option.";
    // The alias is trimmed before this check, so " -oProxyCommand=reboot" still starts with "-".
    // Each refusal happens before any storage or actuator call, for all three actions.
    const std::pair<QString, QString> aliases[] = {
        { "-x", optionLike },
        { " -oProxyCommand=reboot", optionLike },
        { "web\x01", "The SSH config Host alias cannot contain control characters." },
        { "two words", "The SSH config Host alias cannot contain spaces." },
    };
    for (const auto &[alias, reason] : aliases) {
        for (const KeyOperation &run : { KeyOperation(connectInTerminal), KeyOperation(copyIDInTerminal), KeyOperation(deployInApp) }) {
            SCOPED_TRACE(alias.toStdString());
            try {
                test::awaitTask(run(model, "deploy@web", 22, true, alias));
                ADD_FAILURE() << "the alias was accepted";
            } catch (const SSHHostRemoteActionError &error) {
                EXPECT_EQ(error.kind(), SSHHostRemoteActionError::Kind::invalidHostAlias);
                EXPECT_EQ(error.description(), reason);
            }
        }
    }
    EXPECT_TRUE(fakes.log.calls().isEmpty()) << fakes.log.calls().join(", ").toStdString();
    EXPECT_EQ(model.notification(), std::nullopt);
}

TEST_F(RemoteOperationsTest, ATerminalSessionIsAnnouncedOnlyOnceATerminalRunsIt)
{
    AppModel &model = createRemoteModel();
    const SSHRemoteDestination web = SSHRemoteDestination::hostBlock(configEntry("web", 1));
    // The third launch is a typed target with no save, so only the terminal gate delays it.
    const std::function<QCoro::Task<void>()> launches[] = {
        [&] { return model.connectInTerminal(web); },
        [&] { return model.deployInTerminal(web, "/w/work.pub"); },
        [&] { return connectInTerminal(model, "me@db", 22, false, ""); },
    };
    for (const auto &launch : launches) {
        // A fresh gate holds each launch until it is resolved. The success notice must wait for
        // it.
        fakes.remoteActuator->terminalGate.emplace();
        QCoro::Task<void> running = launch();
        EXPECT_EQ(model.notification(), std::nullopt) << "announced before a terminal ran it";
        fakes.remoteActuator->terminalGate->resolve();
        test::awaitTask(std::move(running));
        EXPECT_EQ(model.notification()->kind, AppNotificationKind::success);
        model.setNotification(std::nullopt);

        fakes.remoteActuator->terminalGate.emplace();
        running = launch();
        // Failing the gate must pass the error on, with its reason appended to the fixed text, and
        // still leave no notice.
        fakes.remoteActuator->terminalGate->fail(SSHHostRemoteActionError::terminalLaunchFailed("xterm is not installed."));
        const auto error = test::errorOf<SSHHostRemoteActionError>([&] { test::awaitTask(std::move(running)); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->description(), "Unable to open a terminal window for this SSH command. xterm is not installed.");
        EXPECT_EQ(model.notification(), std::nullopt);
    }
}

TEST_F(RemoteOperationsTest, ADeploymentsCancellationReachesTheActuator)
{
    AppModel &model = createRemoteModel();
    // The same shared_ptr must reach the actuator, which is compared by pointer.
    const auto cancellation = std::make_shared<DeploymentCancellation>();
    test::awaitTask(model.deployInApp(SSHRemoteDestination::typedTarget("web", 22), "/w/work.pub", "pw", cancellation));
    EXPECT_EQ(fakes.remoteActuator->lastCancellation, cancellation);
}

TEST_F(RemoteOperationsTest, ABlockSavedWhileTheWorkspaceChangesLeavesTheNewWorkspacesConfigAlone)
{
    AppModel &model = createModel({ keyItem("work", "2024-01-01T00:00:00Z") });
    model.setSSHDirectoryPath("/w");
    fakes.remoteActuator->calls.deployInApp.answerWith();

    // The save starts before this call returns, since apply is already recorded. The storage's
    // gate then holds it open while the workspace moves from "/w" to "/v".
    auto task = connectInTerminal(model, "web", 22, true, "new");
    ASSERT_EQ(fakes.configStorage->calls.apply.count(), 1u);
    EXPECT_EQ(std::get<1>(fakes.configStorage->calls.apply[0].arguments), "/w");
    model.setSSHDirectoryPath("/v");
    model.setConfigFileMissing(true);
    // Once the held save finishes, no reload follows and nothing about the config is changed. The
    // missing flag set after the switch stays, and there is no loaded path and no selection.
    fakes.configStorage->calls.apply[0].gate.resolve();
    test::awaitTask(std::move(task));

    EXPECT_EQ(fakes.configStorage->calls.loadEntries.count(), 0u) << "neither workspace is read again";
    EXPECT_TRUE(model.isConfigFileMissing());
    EXPECT_EQ(model.loadedConfigDirectoryPath(), std::nullopt);
    EXPECT_EQ(model.selectedConfigEntryID(), std::nullopt);
    EXPECT_FALSE(model.isLoadingConfig());
}
