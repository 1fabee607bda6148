// The whole program on a display of its own, used as a person uses it: clicks and keys pass the
// X server, and each step is checked in the files and with the real tools.
#include "DesktopSession.h"
#include "E2EEnvironment.h"
#include "HelperProcess.h"

#include "SshdHarness.h"
#include "TempWorkspace.h"

#include "AppModel.h"
#include "keys/SSHKeyMetadataCard.h"
#include "kit/panes/DetailField.h"
#include "kit/text/SelectableTextBlock.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QMap>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace velmora;
using namespace velmora::test;

namespace {

// Fixture for tests that drive the program in a fresh DesktopSession on the shared display, with
// helpers that click, type and check the results in the workspace files and with the ssh tools.
class WholeProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test body from running, so session_ is set in every body
        // that runs.
        if (const auto reason = E2EEnvironment::unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        session_ = std::make_unique<DesktopSession>(*E2EEnvironment::display());
    }

    // Dereferences session_ without a check, which is sound only because the body runs after a
    // SetUp that did not skip.
    DesktopSession &session() { return *session_; }

    // Joins with a slash, so "config" becomes "<workspace>/config"; the file need not exist yet.
    [[nodiscard]] QString inWorkspace(const QString &name) const { return session_->workspace() + u'/' + name; }

    // A tool run in the session, as a person's terminal would run it.
    [[nodiscard]] ToolRun runInSession(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(session_->environment());
        // With standard input at the null device, a tool that prompts reads end of file at once
        // instead of waiting.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, arguments);
        ToolRun run;
        // After 60 s without finishing, the process is stopped and the ToolRun is returned as it
        // was constructed, with none of its fields filled in.
        if (!process.waitForFinished(60000)) {
            stopProcess(process);
            return run;
        }
        // A crash has no meaningful exit code, so it is reported as -1; a tool killed by a signal
        // therefore never looks like a success with code 0.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = process.readAllStandardOutput();
        run.errorOutput = process.readAllStandardError();
        return run;
    }

    // One step of a path under its own trace; a failed step ends the path, since the later steps
    // build on it.
    [[nodiscard]] bool step(const char *name, const std::function<void()> &body)
    {
        // The trace labels every failure inside the body with the step's name, such as "3. add it
        // to ssh-agent with its passphrase".
        SCOPED_TRACE(name);
        // An ASSERT in the body returns only from the lambda, so the failure is seen through
        // HasFailure rather than by leaving the test.
        body();
        // HasFailure counts every failure so far in the test, so the result is false after any
        // earlier failure too.
        return !HasFailure();
    }

    // Selects the row of the list whose spoken text holds `text`, with a click.
    void clickRow(const QString &listName, const QString &text)
    {
        // Each ASSERT here ends only clickRow; the caller goes on, and the failure shows in step's
        // result.
        auto *list = session().find<QAbstractItemView>(listName);
        ASSERT_NE(list, nullptr);
        QModelIndex row;
        // Retries until the model has the row, since the list fills in after the files change; the
        // first row whose text contains the string wins, so "id_e2e" would also match
        // "id_e2e_work".
        ASSERT_TRUE(DesktopSession::waitUntil([&] {
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                const QModelIndex index = list->model()->index(i, 0);
                if (index.data(Qt::DisplayRole).toString().contains(text)) {
                    row = index;
                    return true;
                }
            }
            return false;
        })) << "no row " << text.toStdString() << " in " << listName.toStdString();
        // Scrolling first keeps the row's rectangle inside the viewport, so the click at its
        // centre lands on the row.
        list->scrollTo(row);
        session().click(list->viewport(), list->visualRect(row).center());
    }

    // The value the shown key's detail gives for a field.
    [[nodiscard]] QString keyDetailValue(const QString &title)
    {
        // A missing card or field gives an empty string, so a comparison with an expected value
        // fails instead of dereferencing null.
        auto *card = session().find<SSHKeyMetadataCard>(QStringLiteral("keyMetadata"));
        DetailField *field = card ? card->field(title) : nullptr;
        return field ? field->value() : QString();
    }

    // Opens a sheet with a button of the window, and submits it after `fill` typed into it.
    void submitSheet(const QString &button, const QString &sheet, const std::function<void()> &fill = {})
    {
        // The sheet must exist as soon as the click returns; the check does not wait for it.
        session().click(button);
        ASSERT_NE(session().find(sheet), nullptr);
        if (fill)
            fill();
        auto *submit = session().find<QAbstractButton>(QStringLiteral("defaultButton"));
        ASSERT_NE(submit, nullptr);
        // Some sheets check what was typed before they let it go.
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return submit->isEnabled(); })) << sheet.toStdString() << " refuses";
        session().click(submit);
        // The sheet closing is taken as the submission being accepted; a sheet that shows an error
        // stays open and fails here.
        EXPECT_TRUE(session().waitUntilGone(sheet)) << sheet.toStdString() << " stayed open";
    }

private:
    std::unique_ptr<DesktopSession> session_;
};

// Starts the built executable itself rather than through the session, to check the program's own
// window and its handling of a second start.
TEST_F(WholeProgramTest, TheBuiltProgramShowsItsWindowAndASecondStartLeavesItToTheFirst)
{
    QProcess program;
    endWithThisProcess(program);
    program.setProcessEnvironment(session().environment());
    // The program's output goes to the test's own output, where it can be read next to a failure.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(VELMORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    const qint64 processId = program.processId();
    // The wait also ends when the program exits, so a program that dies at start does not wait out
    // the whole timeout.
    EXPECT_TRUE(DesktopSession::waitUntil([&] {
        return session().display().showsWindowOf(processId) || program.state() == QProcess::NotRunning;
    }));
    // Checked again because the wait may have ended on the program's exit instead of its window.
    EXPECT_TRUE(session().display().showsWindowOf(processId)) << "no window of the started program";

    QProcess second;
    second.setProcessEnvironment(session().environment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.setStandardInputFile(QProcess::nullDevice());
    second.start(QStringLiteral(VELMORA_PROGRAM), {});
    // The second start must end by itself within 60 s with exit code 0, while the first keeps
    // running.
    ASSERT_TRUE(second.waitForFinished(60000)) << "a second start kept running beside the first";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);

    // The first instance runs until this point and is stopped here.
    stopProcess(program);
}

TEST_F(WholeProgramTest, TheHeaderTabsFollowClicksAndShortcuts)
{
    session().startProgram();
    AppModel &model = session().model();
    EXPECT_EQ(model.selectedTab(), AppTab::keys);

    struct Case {
        const char *step;
        std::function<void()> input;
        AppTab shown;
    };
    // Each case gives the tab the model must select afterwards; "Ctrl+4 again" checks that
    // repeating the shortcut of the shown tab leaves it shown.
    const Case cases[] = {
        { "Ctrl+2", [&] { session().key(Qt::Key_2, Qt::ControlModifier); }, AppTab::config },
        { "Ctrl+3", [&] { session().key(Qt::Key_3, Qt::ControlModifier); }, AppTab::knownHosts },
        { "Ctrl+4", [&] { session().key(Qt::Key_4, Qt::ControlModifier); }, AppTab::settings },
        { "Ctrl+4 again", [&] { session().key(Qt::Key_4, Qt::ControlModifier); }, AppTab::settings },
        { "a click on Keys", [&] { session().click(QStringLiteral("headerTab-keys")); }, AppTab::keys },
        { "a click on Known Hosts", [&] { session().click(QStringLiteral("headerTab-knownHosts")); }, AppTab::knownHosts },
        { "Ctrl+1", [&] { session().key(Qt::Key_1, Qt::ControlModifier); }, AppTab::keys },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        c.input();
        // The model's selected tab is polled because the key or click reaches the window through
        // the X server, not by a direct call.
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return model.selectedTab() == c.shown; }));
    }
}

TEST_F(WholeProgramTest, APersonManagesTheWorkspaceFromAKeysMakingToItsDeletion)
{
    // A real sshd that steps 5 to 7 connect to; without it running, the path cannot start.
    SshdHarness server;
    ASSERT_TRUE(server.isRunning());
    // The program's ssh-copy-id and the session's tools use the harness's client.
    const ScopedEnvironmentVariable clientPath("PATH", server.clientSearchPath());
    const QString passphrase = QStringLiteral("correct horse battery");
    const QString alias = QStringLiteral("e2e-server");
    const QString config = inWorkspace(QStringLiteral("config"));
    const QString port = QString::number(server.port());
    session().startProgram();
    AppModel &model = session().model();
    QString fingerprint;

    // Waits until a key is selected and its name matches; selectedKey may be null while the list
    // refreshes.
    const auto selectedKeyIs = [&](const QString &name) {
        return DesktopSession::waitUntil([&] { return model.selectedKey() && model.selectedKey()->name == name; });
    };

    // The steps are joined with &&, so a step that fails ends the chain and no later step runs;
    // done is then false.
    const bool done = step("1. generate an ED25519 key with a passphrase", [&] {
        submitSheet(QStringLiteral("generateKey"), QStringLiteral("generateKeySheet"), [&] {
            session().typeInto(QStringLiteral("fileNameField"), QStringLiteral("id_e2e"));
            session().typeInto(QStringLiteral("commentField"), QStringLiteral("e2e@velmora"));
            session().typeInto(QStringLiteral("passphraseField"), passphrase);
            session().typeInto(QStringLiteral("confirmPassphraseField"), passphrase);
        });
        // The public key file appearing is the sign that generation finished.
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return QFile::exists(inWorkspace(QStringLiteral("id_e2e.pub"))); }));
        // The fingerprint is taken from the file by ssh-keygen, and later steps compare the detail
        // view, the renamed file and the agent against it.
        fingerprint = sshKeygenFingerprint(inWorkspace(QStringLiteral("id_e2e.pub")));
        // ssh-keygen -l ends its line with the key type in parentheses, which shows the key was
        // made as ED25519.
        EXPECT_TRUE(runInSession(QStringLiteral("ssh-keygen"), { QStringLiteral("-l"), QStringLiteral("-f"),
                                                                  inWorkspace(QStringLiteral("id_e2e.pub")) })
                        .output.contains("(ED25519)"));
        // With the passphrase, ssh-keygen reads the private key; with another, it cannot.
        EXPECT_EQ(runInSession(QStringLiteral("ssh-keygen"), { QStringLiteral("-y"), QStringLiteral("-P"), passphrase,
                                                                QStringLiteral("-f"), inWorkspace(QStringLiteral("id_e2e")) })
                      .exitCode,
                  0);
        // A nonzero exit with a wrong passphrase shows the private key is encrypted, not merely
        // readable.
        EXPECT_NE(runInSession(QStringLiteral("ssh-keygen"), { QStringLiteral("-y"), QStringLiteral("-P"), QStringLiteral("wrong"),
                                                                QStringLiteral("-f"), inWorkspace(QStringLiteral("id_e2e")) })
                      .exitCode,
                  0);
        // "id_e2e" is the only key at this point, so the substring match cannot pick another row.
        clickRow(QStringLiteral("keyList"), QStringLiteral("id_e2e"));
        EXPECT_TRUE(selectedKeyIs(QStringLiteral("id_e2e")));
        EXPECT_EQ(keyDetailValue(QStringLiteral("Fingerprint")), fingerprint);
        // The detail field reports "yes" for a key with a passphrase.
        EXPECT_EQ(keyDetailValue(QStringLiteral("Passphrase")), QStringLiteral("yes"));
    }) && step("2. rename it", [&] {
        submitSheet(QStringLiteral("renameKey"), QStringLiteral("renameKeySheet"),
                    [&] { session().typeInto(QStringLiteral("nameField"), QStringLiteral("id_e2e_work")); });
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return QFile::exists(inWorkspace(QStringLiteral("id_e2e_work"))); }));
        // Exactly these two files, sorted by name, show that the old names are gone and nothing
        // else was written.
        EXPECT_EQ(QDir(session().workspace()).entryList(QDir::Files, QDir::Name),
                  QStringList({ QStringLiteral("id_e2e_work"), QStringLiteral("id_e2e_work.pub") }));
        // The same fingerprint under the new name shows the key was moved, not made anew.
        EXPECT_EQ(sshKeygenFingerprint(inWorkspace(QStringLiteral("id_e2e_work.pub"))), fingerprint);
        // The selection follows the key to its new name.
        EXPECT_TRUE(selectedKeyIs(QStringLiteral("id_e2e_work"))) << "the renamed key is not the one shown";
    }) && step("3. add it to ssh-agent with its passphrase", [&] {
        submitSheet(QStringLiteral("addToAgent"), QStringLiteral("addToAgentSheet"),
                    [&] { session().typeInto(QStringLiteral("passphraseField"), passphrase); });
        // ssh-add -l in the session's environment lists the agent's keys by fingerprint, so the
        // key must be there.
        const ToolRun listed = runInSession(QStringLiteral("ssh-add"), { QStringLiteral("-l") });
        EXPECT_EQ(listed.exitCode, 0) << listed.errorOutput.toStdString();
        EXPECT_TRUE(listed.output.contains(fingerprint.toUtf8())) << listed.output.toStdString();
        // The detail view reports the agent state after the model notices the load, so it is
        // polled.
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return keyDetailValue(QStringLiteral("SSH Agent")) == QStringLiteral("loaded"); }));
    }) && step("4. add a Host block for the server", [&] {
        // Ctrl+2 shows the config tab.
        session().key(Qt::Key_2, Qt::ControlModifier);
        // The workspace has no config yet.
        session().click(QStringLiteral("emptyStateAction"));
        // The empty-state action writes the config file, which the Host editor then adds to.
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return QFile::exists(config); }));
        session().click(QStringLiteral("configAddHostButton"));
        session().typeInto(QStringLiteral("hostAlias"), alias);
        const QList<QWidget *> values = session().findAll(QStringLiteral("propertyValue"));
        // The four value fields appear in this order; the three filled here are taken by index.
        ASSERT_EQ(values.size(), 4) << "HostName, User, Port and IdentityFile";
        for (const auto &[row, text] : { std::pair(0, QStringLiteral("127.0.0.1")), std::pair(1, server.userName()),
                                         std::pair(2, port) }) {
            // A click, Ctrl+A and typing replace whatever the field already holds.
            session().click(values.at(row));
            session().key(Qt::Key_A, Qt::ControlModifier);
            session().type(text);
        }
        // IdentityFile is chosen from the field's menu of workspace keys, not typed.
        session().click(QStringLiteral("propertyIdentityFileMenu"));
        session().chooseMenuItem(QStringLiteral("id_e2e_work"));
        session().click(QStringLiteral("defaultButton"));
        EXPECT_TRUE(session().waitUntilGone(QStringLiteral("hostAlias"))) << "the editor stayed open";
        // ssh -G prints the settings it would use for the alias as lowercase "name value" lines,
        // without connecting.
        const ToolRun resolved = runInSession(QStringLiteral("ssh"), { QStringLiteral("-G"), QStringLiteral("-F"), config, alias });
        ASSERT_EQ(resolved.exitCode, 0) << resolved.errorOutput.toStdString();
        const QStringList lines = QString::fromUtf8(resolved.output).split(u'\n');
        EXPECT_TRUE(lines.contains(QStringLiteral("hostname 127.0.0.1")));
        EXPECT_TRUE(lines.contains(QStringLiteral("port ") + port));
        EXPECT_TRUE(lines.contains(QStringLiteral("user ") + server.userName()));
        // ssh takes "~" from the user database, not from HOME, which is the session's here.
        const QStringList identities = lines.filter(QRegularExpression(QStringLiteral("^identityfile ")));
        // Exactly one identityfile line shows the block sets one key and ssh adds no default
        // beside it.
        ASSERT_EQ(identities.size(), 1) << resolved.output.toStdString();
        EXPECT_TRUE(identities.constFirst().endsWith(QStringLiteral("/.ssh/id_e2e_work"))) << identities.constFirst().toStdString();
    }) && step("5. check reachability", [&] {
        session().click(QStringLiteral("configCheckHostsButton"));
        EXPECT_TRUE(DesktopSession::waitUntil([&] {
            // Returns false as soon as the alias's entry has another status; waitUntil then asks
            // again.
            for (const SSHConfigEntry &entry : model.configEntries()) {
                if (entry.host() == alias)
                    return model.configHostStatuses().value(entry.id()) == SSHConfigHostReachabilityStatus::reachable;
            }
            return false;
        })) << "the server's row did not turn reachable";
    }) && step("6. deploy the key to the server with its password", [&] {
        // Back on the keys tab, the renamed key is selected, since the deploy sheet works on the
        // shown key.
        session().key(Qt::Key_1, Qt::ControlModifier);
        clickRow(QStringLiteral("keyList"), QStringLiteral("id_e2e_work"));
        ASSERT_TRUE(selectedKeyIs(QStringLiteral("id_e2e_work")));
        submitSheet(QStringLiteral("deployPublicKey"), QStringLiteral("deployKeySheet"), [&] {
            session().typeInto(QStringLiteral("targetField"), server.userName() + QStringLiteral("@127.0.0.1"));
            session().typeInto(QStringLiteral("portField"), port);
            session().typeInto(QStringLiteral("passwordField"), server.password());
            // The server has its block already.
            session().click(QStringLiteral("saveToConfigBox"));
        });
        // The key must arrive in the server user's own authorized_keys, read straight from the
        // disk.
        QFile authorizedKeys(server.userHome() + QStringLiteral("/.ssh/authorized_keys"));
        ASSERT_TRUE(authorizedKeys.open(QIODevice::ReadOnly)) << authorizedKeys.errorString().toStdString();
        QFile publicKey(inWorkspace(QStringLiteral("id_e2e_work.pub")));
        ASSERT_TRUE(publicKey.open(QIODevice::ReadOnly));
        // A public key line is "type key comment", so index 1 is the key itself, compared without
        // the comment.
        EXPECT_TRUE(authorizedKeys.readAll().contains(publicKey.readAll().split(' ').value(1)));
        // BatchMode=yes forbids password prompts, so the login succeeds only with the deployed
        // key; the host key options keep the unknown server key from stopping it or being stored.
        const ToolRun login = runInSession(QStringLiteral("ssh"),
                                           { QStringLiteral("-F"), config, QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
                                             QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=no"),
                                             QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=/dev/null"), alias,
                                             QStringLiteral("true") });
        EXPECT_EQ(login.exitCode, 0) << login.errorOutput.toStdString();
    }) && step("7. scan the server's host key, then delete it", [&] {
        const QString knownHost = QStringLiteral("[127.0.0.1]:") + port;
        session().key(Qt::Key_3, Qt::ControlModifier);
        session().click(QStringLiteral("scanKnownHost"));
        ASSERT_NE(session().find(QStringLiteral("scanKnownHostSheet")), nullptr);
        session().typeInto(QStringLiteral("scanHost"), QStringLiteral("127.0.0.1"));
        session().typeInto(QStringLiteral("scanPort"), port);
        // The same default button is clicked twice: first it scans, then it confirms.
        auto *submit = session().find<QAbstractButton>(QStringLiteral("defaultButton"));
        ASSERT_NE(submit, nullptr);
        session().click(submit);
        // The expected fingerprint comes from the server's own host key file.
        const QString hostKeyFingerprint = sshKeygenFingerprint(server.hostPublicKeyPath());
        const auto fileHolds = [&] {
            QFile file(inWorkspace(QStringLiteral("known_hosts")));
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(knownHost.toUtf8());
        };
        // The key is shown first, and added only when the person confirms it.
        EXPECT_TRUE(DesktopSession::waitUntil([&] {
            auto *found = session().find<SelectableTextBlock>(QStringLiteral("scannedKeys"));
            return found && found->text().contains(hostKeyFingerprint);
        })) << "the sheet does not show " << hostKeyFingerprint.toStdString();
        // After the first click only, the file must not hold the host yet.
        EXPECT_FALSE(fileHolds());
        session().click(submit);
        EXPECT_TRUE(session().waitUntilGone(QStringLiteral("scanKnownHostSheet"))) << "the scan sheet stayed open";
        EXPECT_TRUE(DesktopSession::waitUntil([&] {
            for (const SSHKnownHostEntry &entry : model.knownHostEntries()) {
                // Both the host form and the fingerprint must match, so a different key for the
                // same host does not count.
                if (entry.hosts() == knownHost && entry.fingerprint() == hostKeyFingerprint)
                    return true;
            }
            return false;
        })) << "no entry " << knownHost.toStdString() << " with " << hostKeyFingerprint.toStdString();
        EXPECT_TRUE(fileHolds());
        // With the entry selected, the remove sheet works on it.
        clickRow(QStringLiteral("knownHostList"), knownHost);
        submitSheet(QStringLiteral("removeKnownHost"), QStringLiteral("deleteKnownHostSheet"));
        // Polled, since the file is rewritten after the sheet closes.
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return !fileHolds(); })) << "the line is still there";
    }) && step("8. delete the key", [&] {
        // The key list was left on another tab, so Ctrl+1 comes first.
        session().key(Qt::Key_1, Qt::ControlModifier);
        clickRow(QStringLiteral("keyList"), QStringLiteral("id_e2e_work"));
        ASSERT_TRUE(selectedKeyIs(QStringLiteral("id_e2e_work")));
        submitSheet(QStringLiteral("deleteKey"), QStringLiteral("deleteKeySheet"));
        EXPECT_TRUE(DesktopSession::waitUntil([&] {
            return !QFile::exists(inWorkspace(QStringLiteral("id_e2e_work")))
                && !QFile::exists(inWorkspace(QStringLiteral("id_e2e_work.pub")));
        }));
        // The workspace held only this key, so the model's list must become empty.
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return model.keys().isEmpty(); }));
    });
    EXPECT_TRUE(done);
}

TEST_F(WholeProgramTest, ReadOnlyModeRefusesChangesKeepsTheFilesAndSurvivesARestart)
{
    const QString config = inWorkspace(QStringLiteral("config"));
    // Port 9 on loopback: its reachability check ends at once.
    const QByteArray configText = "Host kept\n    HostName 127.0.0.1\n    Port 9\n    User deploy\n";
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(configText);
    }
    // An unencrypted key made with ssh-keygen before the program starts, so the program finds it
    // as an existing key; the empty QString is the empty passphrase given to -N.
    ASSERT_EQ(runInSession(QStringLiteral("ssh-keygen"), { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                                            QStringLiteral("-N"), QString(), QStringLiteral("-f"),
                                                            inWorkspace(QStringLiteral("id_kept")) })
                  .exitCode,
              0);
    // Maps each workspace file's name to its bytes, so any change to any file shows as an
    // inequality.
    const auto workspaceBytes = [&] {
        QMap<QString, QByteArray> files;
        const QDir folder(session().workspace());
        for (const QString &name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
        }
        return files;
    };
    session().startProgram();
    AppModel &model = session().model();

    session().key(Qt::Key_4, Qt::ControlModifier);
    session().click(QStringLiteral("readOnlyModeSwitch"));
    // The switch's effect is checked on the model, and the badge must be shown with it.
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return model.isReadOnlyModeEnabled(); }));
    EXPECT_NE(session().find(QStringLiteral("readOnlyModeBadge")), nullptr);

    // The exact text the error line must show for a refused change.
    const QString refusal = QStringLiteral("Operation is unavailable. Exit Read-only mode to perform it.");
    struct Case {
        const char *action;
        std::function<void()> open;
        std::function<void()> fill;
    };
    const Case refused[] = {
        { "rename a key",
          [&] {
              session().key(Qt::Key_1, Qt::ControlModifier);
              clickRow(QStringLiteral("keyList"), QStringLiteral("id_kept"));
              session().click(QStringLiteral("renameKey"));
          },
          [&] { session().typeInto(QStringLiteral("nameField"), QStringLiteral("id_moved")); } },
        { "add a Host block",
          [&] {
              session().key(Qt::Key_2, Qt::ControlModifier);
              session().click(QStringLiteral("configAddHostButton"));
          },
          [&] { session().typeInto(QStringLiteral("hostAlias"), QStringLiteral("added")); } },
    };
    // Each case opens its editor, fills it so the default button is enabled, submits it, and
    // expects the refusal with every workspace file unchanged.
    for (const Case &c : refused) {
        SCOPED_TRACE(c.action);
        const QMap<QString, QByteArray> before = workspaceBytes();
        c.open();
        c.fill();
        auto *submit = session().find<QAbstractButton>(QStringLiteral("defaultButton"));
        ASSERT_NE(submit, nullptr);
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return submit->isEnabled(); }));
        session().click(submit);
        auto *error = session().find<QLabel>(QStringLiteral("errorLine"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return error->text() == refusal; })) << error->text().toStdString();
        EXPECT_EQ(workspaceBytes(), before);
        // Cancel closes the editor; the error line going away is the sign that it closed.
        session().click(QStringLiteral("cancelButton"));
        EXPECT_TRUE(session().waitUntilGone(QStringLiteral("errorLine")));
    }

    {
        // Generating a key is expected to work in read-only mode: the new public key file must
        // appear.
        SCOPED_TRACE("generate a key");
        session().key(Qt::Key_1, Qt::ControlModifier);
        submitSheet(QStringLiteral("generateKey"), QStringLiteral("generateKeySheet"),
                    [&] { session().typeInto(QStringLiteral("fileNameField"), QStringLiteral("id_new")); });
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return QFile::exists(inWorkspace(QStringLiteral("id_new.pub"))); }));
    }

    {
        SCOPED_TRACE("restart");
        // The key names and Host aliases as the model shows them, compared before and after the
        // restart.
        const auto names = [](const AppModel &shown) {
            QStringList keys;
            for (const SSHKeyItem &key : shown.keys())
                keys << key.name;
            QStringList hosts;
            for (const SSHConfigEntry &entry : shown.configEntries())
                hosts << entry.host();
            return std::pair(keys, hosts);
        };
        // Two keys, id_kept and id_new, must be listed before the snapshot, so the comparison does
        // not catch a half-refreshed list.
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return names(model).first.size() == 2; }));
        const auto before = names(model);
        session().restartProgram();
        AppModel &restarted = session().model();
        // Read-only mode must come back after the restart, with its badge.
        EXPECT_TRUE(restarted.isReadOnlyModeEnabled());
        EXPECT_NE(session().find(QStringLiteral("readOnlyModeBadge")), nullptr);
        EXPECT_EQ(names(restarted), before);
        // The config file's bytes must be exactly what the test wrote.
        EXPECT_EQ(workspaceBytes().value(QStringLiteral("config")), configText);
    }
}

} // namespace
