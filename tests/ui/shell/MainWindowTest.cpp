/*
 * Checks the main window and its tray over fakes at launch and afterwards. The tests cover the
 * window's title, size and first tab; the order in which the workspace loads; what minimize and
 * close do with and without the minimize-to-tray setting and a desktop tray; modal sheets; Ctrl+Q;
 * and when the tray icon is made. Some tests answer every load at once with answerLoadsAtOnce.
 * Others leave calls pending and release them with resolvePending, one step at a time. runNextTurn
 * gives already-posted work a chance to run before a check that something did not happen.
 * hasSystemTray, systemTrayChanged, quitRequests and trayIconsMade all come from ShellTest's fake
 * desktop.
 */
#include "ShellTest.h"

#include "shell/AppShellView.h"
#include "shell/StatusMenuController.h"

#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

using namespace velmora;

namespace {

class MainWindowTest : public test::ShellTest {
protected:
    // Runs the event loop until what was due on the next turn has run.
    static void runNextTurn()
    {
        // A zero-time timer runs after the work already posted. Once it has fired, that earlier
        // work has had its turn, so a missing call really means "not made" rather than "not made
        // yet".
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        ASSERT_TRUE(QTest::qWaitFor([&turned] { return turned; }));
    }

    // Every service answers at once with an empty workspace.
    void answerLoadsAtOnce()
    {
        fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory {});
        fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> {});
        fakes.knownHostsStorage->calls.loadEntries.answerWith(QList<SSHKnownHostEntry> {});
        fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    }

};

// Resolves every call of the fake method that is still pending with the given value. Calls already
// answered are left as they are. Calls that arrive afterwards stay pending until a later resolve.
template<typename Method, typename Value>
void resolvePending(Method &method, const Value &value)
{
    for (std::size_t i = 0; i < method.count(); ++i) {
        if (method[i].gate.isPending())
            method[i].gate.resolve(value);
    }
}

} // namespace

TEST_F(MainWindowTest, OpensAsVelmoraOnKeysWithinTheScreenAndCannotBeMadeSmallerThanItsContent)
{
    answerLoadsAtOnce();
    AppModel &model = createModel();
    MainWindow &window = showWindow(createController(model));

    EXPECT_EQ(window.windowTitle(), "Velmora");
    EXPECT_EQ(model.selectedTab(), AppTab::keys);
    // The whole frame, not just the client area, must lie inside the screen's available geometry.
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
    // A 1366×768 screen holds the smallest window, frame and panel included.
    EXPECT_LE(window.minimumWidth(), 1300);
    EXPECT_LE(window.minimumHeight(), 600);
    // The minimum width is at least the shell's own minimum size hint, so the content cannot be
    // squeezed below what it needs.
    EXPECT_GE(window.minimumWidth(), window.shell()->minimumSizeHint().width());

    // 300×200 is below the minimum, so the window is held at its minimum size instead.
    window.resize(300, 200);
    EXPECT_EQ(window.size(), window.minimumSize());
}

TEST_F(MainWindowTest, LaunchLoadsKeysConfigAndKnownHostsOneAfterAnotherThenAsksTheAgent)
{
    AppModel &model = createModel();
    AppController &controller = createController(model);
    // The spy is made before the window is shown, so the launch's workspaceLoaded signal is
    // caught.
    QSignalSpy loaded(controller.window(), &MainWindow::workspaceLoaded);
    showWindow(controller);
    auto &loadKeys = fakes.keyStorage->calls.loadKeys;
    auto &agent = fakes.agentService->calls.loadedFingerprints;
    auto &config = fakes.configStorage->calls.loadEntries;
    auto &knownHosts = fakes.knownHostsStorage->calls.loadEntries;

    // The tray asks for the keys at the same time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadKeys.count() > 0; }));
    // After keys were asked for and one more turn has passed, config has still not been asked: it
    // waits for the keys.
    runNextTurn();
    EXPECT_EQ(config.count(), 0u);
    // The tray and the launch may both be waiting by now, so every pending call is resolved.
    resolvePending(loadKeys, SSHKeyInventory {});
    // Once the keys arrive, the agent is asked which key fingerprints are loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.count() > 0; }));
    runNextTurn();
    resolvePending(agent, QSet<QString> {});

    ASSERT_TRUE(QTest::qWaitFor([&] { return config.count() == 1; }));
    runNextTurn();
    // While config is pending, known hosts are not yet asked for.
    EXPECT_EQ(knownHosts.count(), 0u);
    // The agent call count so far, used to show that the next agent call comes only after known
    // hosts.
    const std::size_t agentAskedForKeyLoads = agent.count();
    resolvePending(config, QList<SSHConfigEntry> {});

    ASSERT_TRUE(QTest::qWaitFor([&] { return knownHosts.count() == 1; }));
    runNextTurn();
    // While known hosts are pending, the agent has not been asked again.
    EXPECT_EQ(agent.count(), agentAskedForKeyLoads);
    resolvePending(knownHosts, QList<SSHKnownHostEntry> {});

    ASSERT_TRUE(QTest::qWaitFor([&] { return agent.count() == agentAskedForKeyLoads + 1; }));
    // The answer to this last agent call is the one the model keeps, and only after it does
    // workspaceLoaded fire.
    resolvePending(agent, QSet<QString> { "SHA256:agent" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }));
    EXPECT_EQ(model.loadedAgentFingerprints(), QSet<QString> { "SHA256:agent" });
}

TEST_F(MainWindowTest, TheTrayAndTheLaunchAskingForTheKeysTogetherScanTheWorkspaceOnce)
{
    answerLoadsAtOnce();
    auto &loadKeys = fakes.keyStorage->calls.loadKeys;
    // Overrides the at-once answer for keys only, so both the tray and the launch find the first
    // key load still pending.
    loadKeys.answerLater();
    AppModel &model = createModel();
    AppController &controller = createController(model);
    QSignalSpy loaded(controller.window(), &MainWindow::workspaceLoaded);
    showWindow(controller);
    // The tray exists by now, so there are two askers.
    ASSERT_NE(controller.statusMenu(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadKeys.count() > 0; }));
    runNextTurn();

    resolvePending(loadKeys, SSHKeyInventory {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }));
    // Both askers were served by a single scan.
    EXPECT_EQ(loadKeys.count(), 1u);
}

TEST_F(MainWindowTest, ShownAgainAfterACloseItAsksTheAgentAgainButNotAfterAHideToTheTray)
{
    answerLoadsAtOnce();
    AppModel &model = createModel();
    // With this setting and the default tray, minimize hides the window to the tray.
    model.setMinimizeToMenuBarEnabled(true);
    AppController &controller = createController(model);
    QSignalSpy loaded(controller.window(), &MainWindow::workspaceLoaded);
    MainWindow &window = showWindow(controller);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }));
    const auto agentAsked = [&] { return fakes.agentService->calls.loadedFingerprints.count(); };
    const std::size_t afterLaunch = agentAsked();

    window.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isHidden(); }));
    controller.showAppWindow();
    // Two turns give any ask that showAppWindow queued the chance to run.
    runNextTurn();
    runNextTurn();
    EXPECT_EQ(agentAsked(), afterLaunch);

    window.close();
    // After a real close, showing the window again loads the workspace a second time, but it asks
    // only the agent.
    controller.showAppWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 2; }));
    EXPECT_EQ(agentAsked(), afterLaunch + 1);
    // The lists were loaded for this workspace already.
    EXPECT_EQ(fakes.keyStorage->calls.loadKeys.count(), 1u);
    EXPECT_EQ(fakes.configStorage->calls.loadEntries.count(), 1u);
    EXPECT_EQ(fakes.knownHostsStorage->calls.loadEntries.count(), 1u);
}

namespace {

enum class WindowAction { minimize, close };
enum class Outcome { hiddenToTray, minimized, quit };

struct WindowCase {
    const char *name;
    bool minimizeToTray;
    bool hasTray;
    WindowAction action;
    Outcome outcome;
};

// Lists all eight combinations of setting, tray and action. Only setting plus tray hides to the
// tray. Otherwise, minimize leaves the window minimized and close requests quit.
const WindowCase windowCases[] = {
    { "MinimizeWithSettingAndTray", true, true, WindowAction::minimize, Outcome::hiddenToTray },
    { "MinimizeWithSettingNoTray", true, false, WindowAction::minimize, Outcome::minimized },
    { "MinimizeWithoutSetting", false, true, WindowAction::minimize, Outcome::minimized },
    { "MinimizeWithoutSettingOrTray", false, false, WindowAction::minimize, Outcome::minimized },
    { "CloseWithSettingAndTray", true, true, WindowAction::close, Outcome::hiddenToTray },
    { "CloseWithSettingNoTray", true, false, WindowAction::close, Outcome::quit },
    { "CloseWithoutSetting", false, true, WindowAction::close, Outcome::quit },
    { "CloseWithoutSettingOrTray", false, false, WindowAction::close, Outcome::quit },
};

class WindowActionTest : public MainWindowTest, public ::testing::WithParamInterface<WindowCase> { };

} // namespace

TEST_P(WindowActionTest, HidesToTheTrayOnlyWithTheSettingAndATray)
{
    const WindowCase &c = GetParam();
    answerLoadsAtOnce();
    // Set before the controller is made and the window shown, so the desktop fake reports this
    // tray from the start.
    hasSystemTray = c.hasTray;
    AppModel &model = createModel();
    model.setMinimizeToMenuBarEnabled(c.minimizeToTray);
    MainWindow &window = showWindow(createController(model));

    if (c.action == WindowAction::minimize)
        window.setWindowState(Qt::WindowMinimized);
    else
        window.close();
    // Gives a posted hide or quit one turn to land.
    runNextTurn();

    switch (c.outcome) {
    case Outcome::hiddenToTray:
        EXPECT_TRUE(window.isHidden());
        // Hidden rather than minimized.
        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(quitRequests, 0);
        break;
    case Outcome::minimized:
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isMinimized());
        EXPECT_EQ(quitRequests, 0);
        break;
    case Outcome::quit:
        // Quit is only counted by the fake desktop, so the window's state is not checked here.
        EXPECT_EQ(quitRequests, 1);
        break;
    }
}

// Each instance is named after its case, for example CloseWithSettingNoTray.
INSTANTIATE_TEST_SUITE_P(SettingTrayAndAction, WindowActionTest, ::testing::ValuesIn(windowCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, OpenSheetsHideWithTheWindowAndComeBackWithItButCloseWithIt)
{
    answerLoadsAtOnce();
    AppModel &model = createModel();
    model.setMinimizeToMenuBarEnabled(true);
    AppController &controller = createController(model);
    MainWindow &window = showWindow(controller);
    const auto openSheet = [&] {
        // The sheet is a window-modal child that is deleted on close, so the QPointer turning null
        // shows that it was closed.
        auto *sheet = new QDialog(&window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        return QPointer<QDialog>(sheet);
    };

    const QPointer<QDialog> hidden = openSheet();
    window.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isHidden(); }));
    // Minimizing to the tray hides the open sheet along with the window, and showing the window
    // again brings the sheet back.
    EXPECT_TRUE(hidden->isHidden());
    controller.showAppWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(hidden->isVisible());

    // Close with setting and tray also hides to the tray, yet the sheet is closed rather than
    // hidden.
    window.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.isNull(); })) << "the sheet was not closed";
    controller.showAppWindow();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, CtrlQQuits)
{
    answerLoadsAtOnce();
    MainWindow &window = showWindow(createController(createModel()));

    // Sent to the widget itself. The quit is counted by the fake desktop rather than performed.
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);

    EXPECT_EQ(quitRequests, 1);
}

TEST_F(MainWindowTest, TheTrayIsMadeAtTheFirstShowAndKeptAfterwards)
{
    answerLoadsAtOnce();
    AppModel &model = createModel();
    model.setMinimizeToMenuBarEnabled(true);
    AppController &controller = createController(model);
    // No tray controller exists before the first show.
    EXPECT_EQ(controller.statusMenu(), nullptr);
    MainWindow &window = showWindow(controller);
    StatusMenuController *tray = controller.statusMenu();
    ASSERT_NE(tray, nullptr);

    window.close();
    controller.showAppWindow();
    // Closing and showing again keeps the same tray controller object.
    EXPECT_EQ(controller.statusMenu(), tray);
}

TEST_F(MainWindowTest, TheTrayIconComesOnlyWithATrayAndAPlainClickOnItShowsTheWindow)
{
    answerLoadsAtOnce();
    hasSystemTray = false;
    AppController &controller = createController(createModel());
    MainWindow &window = showWindow(controller);
    ASSERT_NE(controller.statusMenu(), nullptr);
    // With no tray, the status menu controller exists but makes no icon.
    EXPECT_EQ(controller.statusMenu()->trayIcon(), nullptr);

    hasSystemTray = true;
    // Checks that the controller registered a callback through the fake desktop, before calling
    // it.
    ASSERT_TRUE(systemTrayChanged);
    systemTrayChanged();
    QSystemTrayIcon *icon = controller.statusMenu()->trayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), "Velmora");
    EXPECT_EQ(icon->contextMenu(), controller.statusMenu()->menu());
    // A second change while the tray is still present keeps the same icon.
    systemTrayChanged();
    EXPECT_EQ(controller.statusMenu()->trayIcon(), icon);

    window.hide();
    // Emitted directly, as the tray would for a plain click.
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // The plain click shows the window but not the menu.
    EXPECT_FALSE(controller.statusMenu()->menu()->isVisible());
}

TEST_F(MainWindowTest, AMinimizeOnlyItsTitleBarReportsHidesToTheTrayToo)
{
    answerLoadsAtOnce();
    AppModel &model = createModel();
    model.setMinimizeToMenuBarEnabled(true);
    MainWindow &window = showWindow(createController(model));

    // Wayland's client-side title bar asks Qt's window for the state, which the compositor never
    // reports back: the widget is not told.
    emit window.windowHandle()->windowStateChanged(Qt::WindowMinimized);
    // The widget is not minimized, yet the state change seen only on the window handle is enough
    // to hide it.
    EXPECT_FALSE(window.isMinimized());

    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isHidden(); }));
}

TEST_F(MainWindowTest, TheWindowHiddenInTheTrayShowsWhenTheTrayGoesAndTheIconIsMadeOnce)
{
    answerLoadsAtOnce();
    AppModel &model = createModel();
    model.setMinimizeToMenuBarEnabled(true);
    AppController &controller = createController(model);
    MainWindow &window = showWindow(controller);
    // trayIconsMade counts the fake desktop's icon callback, and the first show made one icon.
    ASSERT_EQ(trayIconsMade, 1);

    window.close();
    // With setting and tray, the close hides the window to the tray.
    ASSERT_TRUE(window.isHidden());
    hasSystemTray = false;
    systemTrayChanged();
    // When the tray goes away, the window hidden in it is shown and activated, so it cannot be
    // lost.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));

    // Back, the tray shows the icon it had; no other is made.
    hasSystemTray = true;
    systemTrayChanged();
    EXPECT_EQ(trayIconsMade, 1);
    EXPECT_NE(controller.statusMenu()->trayIcon(), nullptr);
}
