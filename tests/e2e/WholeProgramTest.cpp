// The whole program on a display of its own, used as a person uses it: clicks and keys pass the
// X server, and each step is checked in the files and with the real tools.
#include "DesktopSession.h"
#include "E2EEnvironment.h"
#include "HelperProcess.h"

#include "SshdHarness.h"
#include "TempWorkspace.h"

#include "AppModel.h"
#include "keys/SSHKeyMetadataCard.h"
#include "kit/DetailField.h"
#include "shell/MainWindow.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace velmora;
using namespace velmora::test;

namespace {

class WholeProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto reason = E2EEnvironment::unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        session_ = std::make_unique<DesktopSession>(*E2EEnvironment::display());
    }

    DesktopSession &session() { return *session_; }

    [[nodiscard]] QString inWorkspace(const QString &name) const { return session_->workspace() + u'/' + name; }

    // A tool run in the session, as a person's terminal would run it.
    [[nodiscard]] ToolRun runInSession(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(session_->environment());
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, arguments);
        ToolRun run;
        if (!process.waitForFinished(60000)) {
            stopProcess(process);
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = process.readAllStandardOutput();
        run.errorOutput = process.readAllStandardError();
        return run;
    }

    // One step of a path under its own trace; a failed step ends the path, since the later steps
    // build on it.
    [[nodiscard]] bool step(const char *name, const std::function<void()> &body)
    {
        SCOPED_TRACE(name);
        body();
        return !HasFailure();
    }

    // Selects the row of the list whose spoken text holds `text`, with a click.
    void clickRow(const QString &listName, const QString &text)
    {
        auto *list = session().find<QAbstractItemView>(listName);
        ASSERT_NE(list, nullptr);
        QModelIndex row;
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
        list->scrollTo(row);
        session().click(list->viewport(), list->visualRect(row).center());
    }

    // The value the shown key's detail gives for a field.
    [[nodiscard]] QString keyDetailValue(const QString &title)
    {
        auto *card = session().find<SSHKeyMetadataCard>(QStringLiteral("keyMetadata"));
        DetailField *field = card ? card->field(title) : nullptr;
        return field ? field->value() : QString();
    }

    // Opens a sheet with a button of the window, and submits it after `fill` typed into it.
    void submitSheet(const QString &button, const QString &sheet, const std::function<void()> &fill = {})
    {
        session().click(button);
        ASSERT_NE(session().find(sheet), nullptr);
        if (fill)
            fill();
        session().click(QStringLiteral("defaultButton"));
        EXPECT_TRUE(session().waitUntilGone(sheet)) << sheet.toStdString() << " stayed open";
    }

private:
    std::unique_ptr<DesktopSession> session_;
};

TEST_F(WholeProgramTest, TheBuiltProgramShowsItsWindowAndASecondStartLeavesItToTheFirst)
{
    QProcess program;
    endWithThisProcess(program);
    program.setProcessEnvironment(session().environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(VELMORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    const qint64 processId = program.processId();
    EXPECT_TRUE(DesktopSession::waitUntil([&] {
        return session().display().showsWindowOf(processId) || program.state() == QProcess::NotRunning;
    }));
    EXPECT_TRUE(session().display().showsWindowOf(processId)) << "no window of the started program";

    QProcess second;
    second.setProcessEnvironment(session().environment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.setStandardInputFile(QProcess::nullDevice());
    second.start(QStringLiteral(VELMORA_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(60000)) << "a second start kept running beside the first";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);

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
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return model.selectedTab() == c.shown; }));
    }
}

TEST_F(WholeProgramTest, APersonManagesAKeyFromItsMakingToItsDeletion)
{
    const QString passphrase = QStringLiteral("correct horse battery");
    TempWorkspace::KeyOptions options;
    options.passphrase = passphrase;
    options.comment = QStringLiteral("e2e@velmora");
    {
        // Until the program makes it: the key as ssh-keygen makes it.
        const ToolRun made = runInSession(QStringLiteral("ssh-keygen"),
                                          { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                            QStringLiteral("-N"), passphrase, QStringLiteral("-C"), options.comment,
                                            QStringLiteral("-f"), inWorkspace(QStringLiteral("id_e2e")) });
        ASSERT_EQ(made.exitCode, 0) << made.errorOutput.toStdString();
    }
    session().startProgram();
    AppModel &model = session().model();

    const QString fingerprint = sshKeygenFingerprint(inWorkspace(QStringLiteral("id_e2e.pub")));

    const bool done = step("the key's detail", [&] {
        clickRow(QStringLiteral("keyList"), QStringLiteral("id_e2e"));
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return model.selectedKey() && model.selectedKey()->name == QStringLiteral("id_e2e"); }));
        EXPECT_EQ(keyDetailValue(QStringLiteral("Fingerprint")), fingerprint);
        EXPECT_EQ(keyDetailValue(QStringLiteral("Passphrase")), QStringLiteral("yes"));
    }) && step("rename", [&] {
        submitSheet(QStringLiteral("renameKey"), QStringLiteral("renameKeySheet"),
                    [&] { session().typeInto(QStringLiteral("nameField"), QStringLiteral("id_e2e_work")); });
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return QFile::exists(inWorkspace(QStringLiteral("id_e2e_work"))); }));
        EXPECT_EQ(QDir(session().workspace()).entryList(QDir::Files, QDir::Name),
                  QStringList({ QStringLiteral("id_e2e_work"), QStringLiteral("id_e2e_work.pub") }));
        EXPECT_EQ(sshKeygenFingerprint(inWorkspace(QStringLiteral("id_e2e_work.pub"))), fingerprint);
        EXPECT_TRUE(DesktopSession::waitUntil([&] {
            return model.selectedKey() && model.selectedKey()->name == QStringLiteral("id_e2e_work");
        })) << "the renamed key is not the one shown";
    }) && step("add to ssh-agent", [&] {
        submitSheet(QStringLiteral("addToAgent"), QStringLiteral("addToAgentSheet"),
                    [&] { session().typeInto(QStringLiteral("passphraseField"), passphrase); });
        const ToolRun listed = runInSession(QStringLiteral("ssh-add"), { QStringLiteral("-l") });
        EXPECT_EQ(listed.exitCode, 0) << listed.errorOutput.toStdString();
        EXPECT_TRUE(listed.output.contains(fingerprint.toUtf8())) << listed.output.toStdString();
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return keyDetailValue(QStringLiteral("SSH Agent")) == QStringLiteral("loaded"); }));
    }) && step("delete", [&] {
        submitSheet(QStringLiteral("deleteKey"), QStringLiteral("deleteKeySheet"));
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return QDir(session().workspace()).entryList(QDir::Files).isEmpty(); }))
            << QDir(session().workspace()).entryList(QDir::Files).join(u' ').toStdString();
        EXPECT_TRUE(DesktopSession::waitUntil([&] { return model.keys().isEmpty(); }));
    });
    EXPECT_TRUE(done);
}

} // namespace
