// The whole program on a display of its own, used as a person uses it: clicks and keys pass the
// X server, and each step is checked in the files and with the real tools.
#include "DesktopSession.h"
#include "E2EEnvironment.h"
#include "HelperProcess.h"

#include "AppModel.h"
#include "shell/MainWindow.h"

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

} // namespace
