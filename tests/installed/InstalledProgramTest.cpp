// The installed program on an X11 display and under a Wayland compositor, started as a launcher
// starts it: tied to its desktop entry, brought to the front with the launcher's token when it is
// started again, with its icon in a tray that starts after it, and its window back at the front
// from wherever the desktop put it.
#include "DesktopSession.h"
#include "E2EEnvironment.h"
#include "FakeTrayHost.h"
#include "HelperProcess.h"
#include "InstalledTree.h"
#include "QtPrinters.h"
#include "RootWindowMessages.h"
#include "SwayHarness.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

constexpr const char *trayWarning = "systemTrayWindowChanged";

class InstalledProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto reason = E2EEnvironment::desktopUnavailableReason())
            GTEST_SKIP() << reason->toStdString();
        session_ = std::make_unique<DesktopSession>(*E2EEnvironment::display());
    }

    DesktopSession &session() { return *session_; }

    // "Minimize to System Tray" is on: minimizing and closing hide the window to the tray.
    void enableMinimizeToTray()
    {
        QDir().mkpath(session().home() + QStringLiteral("/.config/velmora"));
        QFile settings(session().home() + QStringLiteral("/.config/velmora/settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({ "isMinimizeToMenuBarEnabled": true })");
    }

    // The session as a desktop launcher starts programs in it: no platform forced on Qt.
    [[nodiscard]] QProcessEnvironment launcherEnvironment() const
    {
        QProcessEnvironment environment = session_->environment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return environment;
    }

    // A second start with the environment given; it must hand over and end.
    static void startAgain(const QProcessEnvironment &environment)
    {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setStandardInputFile(QProcess::nullDevice());
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(InstalledTree::program(), {});
        ASSERT_TRUE(second.waitForFinished(60000)) << "a second start kept running beside the first";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }

private:
    std::unique_ptr<DesktopSession> session_;
};

QVariant trayItemProperty(const QString &item, const QString &name)
{
    const qsizetype slash = item.indexOf(u'/');
    QDBusMessage get = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 30000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

void activateTrayItem(const QString &item)
{
    const qsizetype slash = item.indexOf(u'/');
    QDBusMessage activate = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
    activate << 0 << 0;
    (void)QDBusConnection::sessionBus().call(activate, QDBus::Block, 30000);
}

// The items that the tray's StatusNotifierItem watcher holds.
QStringList trayItems()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 30000);
    return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
}

// The id of the entry with that label in a menu's layout as the menu's bus interface gives it: the
// entry's id, its properties and its children, each a layout of its own.
std::optional<int> menuEntryId(const QDBusArgument &layout, const QString &label)
{
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    std::optional<int> found;
    if (properties.value(QStringLiteral("label")).toString() == label)
        found = id;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        if (!found)
            found = menuEntryId(child.variant().value<QDBusArgument>(), label);
    }
    layout.endArray();
    layout.endStructure();
    return found;
}

// Clicks an entry of the item's menu, as a tray that shows the menu itself does.
void chooseTrayMenuEntry(const QString &item, const QString &label)
{
    const qsizetype slash = item.indexOf(u'/');
    const QString service = item.left(slash);
    const QString menu = trayItemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    ASSERT_FALSE(menu.isEmpty()) << "the tray item has no menu";
    const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
    QDBusMessage getLayout = QDBusMessage::createMethodCall(service, menu, menuInterface, QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = QDBusConnection::sessionBus().call(getLayout, QDBus::Block, 30000);
    ASSERT_EQ(layout.arguments().size(), 2) << layout.errorMessage().toStdString();
    const std::optional<int> entry = menuEntryId(layout.arguments().at(1).value<QDBusArgument>(), label);
    ASSERT_TRUE(entry.has_value()) << "no entry " << label.toStdString() << " in the tray menu";
    QDBusMessage click = QDBusMessage::createMethodCall(service, menu, menuInterface, QStringLiteral("Event"));
    click << *entry << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    (void)QDBusConnection::sessionBus().call(click, QDBus::Block, 30000);
}

} // namespace

TEST_F(InstalledProgramTest, OnX11ItIsTiedToItsEntryTakesTheLaunchersStartupIdAndShowsInALateTray)
{
    XDisplayHarness &display = session().display();
    RootWindowMessages root(display.displayName());
    // Closing the window hides it to the tray, from which a click brings it back.
    enableMinimizeToTray();

    QProcessEnvironment environment = launcherEnvironment();
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher/velmora/1-0-test_TIME100"));
    StartedProgram first(InstalledTree::program(), environment);
    const qint64 pid = first.processId();
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return display.showsWindowOf(pid) || !first.isRunning(); }));
    ASSERT_TRUE(display.showsWindowOf(pid)) << first.errorOutput().toStdString();
    const unsigned long window = *display.windowOf(pid);

    // X11 ties a window to its entry by its class.
    const QByteArray windowClass = display.windowProperty(pid, "WM_CLASS").value_or("");
    EXPECT_EQ(windowClass.split('\0').value(1), InstalledTree::desktopEntryValue(QStringLiteral("StartupWMClass")));
    EXPECT_EQ(display.windowProperty(pid, "_NET_STARTUP_ID"), "launcher/velmora/1-0-test_TIME100");
    EXPECT_TRUE(DesktopSession::waitUntil([&] {
        return root.startupMessages().contains("remove: ID=launcher/velmora/1-0-test_TIME100");
    })) << "the launch feedback was not ended";
    EXPECT_TRUE(root.activations().contains(RootWindowMessages::Activation { window, 100 }));

    // Started again from the launcher: the first takes the second's id and activates at its time.
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher/velmora/2-0-test_TIME200"));
    startAgain(environment);
    EXPECT_TRUE(DesktopSession::waitUntil([&] {
        return root.startupMessages().contains("remove: ID=launcher/velmora/2-0-test_TIME200");
    }));
    EXPECT_EQ(display.windowProperty(pid, "_NET_STARTUP_ID"), "launcher/velmora/2-0-test_TIME200");
    EXPECT_TRUE(root.activations().contains(RootWindowMessages::Activation { window, 200 }));

    // A tray that starts after the program gets its icon, titled with the program's name, and a
    // plain click on it brings back the window closed to it.
    FakeTrayHost tray(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(tray.start());
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return !tray.items().isEmpty(); })) << "no icon in the tray";
    const QString item = tray.items().constFirst();
    EXPECT_EQ(trayItemProperty(item, QStringLiteral("Title")).toString(), "Velmora");
    ASSERT_TRUE(display.closeWindowOf(pid));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return !display.showsWindowOf(pid); }));
    EXPECT_TRUE(first.isRunning());
    activateTrayItem(item);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return display.showsWindowOf(pid); }));

    EXPECT_FALSE(first.errorOutput().contains(trayWarning)) << first.errorOutput().toStdString();
}

TEST_F(InstalledProgramTest, UnderWaylandItShowsItsWindowNativelyAndASecondStartAsksToActivateIt)
{
    if (const auto reason = SwayHarness::unavailableReason())
        GTEST_SKIP() << reason->toStdString();
    SwayHarness sway;
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    QProcessEnvironment environment = launcherEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), sway.waylandDisplay());

    // The protocol's requests, as the program sends them, on its standard error.
    QProcessEnvironment traced = environment;
    traced.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    StartedProgram first(InstalledTree::program(), traced);
    const auto shown = [&] {
        for (const SwayHarness::Window &window : sway.windows()) {
            if (window.processId == first.processId())
                return std::optional(window);
        }
        return std::optional<SwayHarness::Window>();
    };
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return shown().has_value() || !first.isRunning(); }));
    const std::optional<SwayHarness::Window> window = shown();
    ASSERT_TRUE(window.has_value()) << first.errorOutput().right(4000).toStdString();
    EXPECT_EQ(window->appId, VELMORA_APPLICATION_ID);
    EXPECT_EQ(window->title, "Velmora");
    EXPECT_TRUE(window->visible);

    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("velmora-test-token-42"));
    startAgain(environment);
    const QRegularExpression activation(
        QStringLiteral(R"(xdg_activation_v1@\d+\.activate\("velmora-test-token-42", wl_surface@\d+\))"));
    EXPECT_TRUE(DesktopSession::waitUntil(
        [&] { return QString::fromUtf8(first.errorOutput()).contains(activation); }))
        << "no activation request with the second start's token";
    EXPECT_FALSE(first.errorOutput().contains(trayWarning));
}

TEST_F(InstalledProgramTest, OnX11AnXEmbedTrayThatStartsLaterGetsTheIconAndItsEndShowsTheWindowHiddenInIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "trayer is not installed (scripts/setup installs it)";
    XDisplayHarness &display = session().display();
    enableMinimizeToTray();
    StartedProgram program(InstalledTree::program(), launcherEnvironment());
    const qint64 pid = program.processId();
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return display.showsWindowOf(pid) || !program.isRunning(); }));
    ASSERT_TRUE(display.showsWindowOf(pid)) << program.errorOutput().toStdString();

    // A tray that embeds its icons the older way, with no StatusNotifierItem watcher on the bus.
    QProcess trayer;
    endWithThisProcess(trayer);
    trayer.setProcessEnvironment(launcherEnvironment());
    trayer.setStandardInputFile(QProcess::nullDevice());
    trayer.start(QStringLiteral("trayer"), {});
    ASSERT_TRUE(trayer.waitForStarted(30000)) << trayer.errorString().toStdString();
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return display.trayIconHolderOf(pid) == trayer.processId(); }))
        << "the tray did not embed the icon";

    ASSERT_TRUE(display.closeWindowOf(pid));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return !display.showsWindowOf(pid); }));
    stopProcess(trayer);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return display.showsWindowOf(pid); }))
        << "the window stayed hidden in a tray that is gone";
    EXPECT_TRUE(program.isRunning());
}

namespace {

// Under sway, with swaybar as the tray: the program, the tray's item of it, and another program's
// window that covers it.
class SwayDesktopTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        if (IsSkipped())
            return;
        if (const auto reason = SwayHarness::unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        sway_ = std::make_unique<SwayHarness>();
        ASSERT_TRUE(sway_->failure().isEmpty()) << sway_->failure().toStdString();
        environment_ = launcherEnvironment();
        environment_.remove(QStringLiteral("DISPLAY"));
        environment_.insert(QStringLiteral("WAYLAND_DISPLAY"), sway_->waylandDisplay());
        enableMinimizeToTray();
        ASSERT_EQ(sway_->startTrayHost(environment_), QString());

        // The protocol's messages, as the program sends and takes them, on its standard error.
        QProcessEnvironment traced = environment_;
        traced.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
        // And what Qt makes of the window's states.
        traced.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.wayland.debug=true"));
        program_ = std::make_unique<StartedProgram>(InstalledTree::program(), traced);
        ASSERT_TRUE(DesktopSession::waitUntil(
            [&] { return (isAtTheFront() && tookInTheFocus(0, true)) || !program_->isRunning(); }))
            << program_->errorOutput().right(4000).toStdString();
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return !trayItems().isEmpty(); })) << "no icon in the tray";
        trayItem_ = trayItems().constFirst();
    }

    [[nodiscard]] SwayHarness &sway() const { return *sway_; }
    [[nodiscard]] qint64 programId() const { return program_->processId(); }
    [[nodiscard]] const QString &trayItem() const { return trayItem_; }
    [[nodiscard]] const QProcessEnvironment &environment() const { return environment_; }

    [[nodiscard]] bool isAtTheFront() const
    {
        const std::optional<SwayHarness::Window> window = sway_->windowOf(programId());
        return window && window->visible && window->focused;
    }
    // How much of the program's protocol trace there is so far.
    [[nodiscard]] qsizetype traceMark() const { return program_->errorOutput().size(); }
    // Qt learns that its window gained or lost the keyboard from a configure, and passes it on
    // one round trip later. Whether, since the mark, a configure left the window so and the sync
    // Qt sent after it was answered: a request sent before that could overtake the news.
    [[nodiscard]] bool tookInTheFocus(qsizetype mark, bool active) const
    {
        const QString trace = QString::fromUtf8(program_->errorOutput().mid(mark));
        static const QRegularExpression configure(QStringLiteral(R"(Received xdg_toplevel\.configure with [^\n]*\n)"));
        static const QRegularExpression sync(QStringLiteral(R"( -> wl_display@1\.sync\(new id wl_callback@(\d+)\))"));
        for (QRegularExpressionMatchIterator it = configure.globalMatch(trace); it.hasNext();) {
            const QRegularExpressionMatch configured = it.next();
            if (configured.captured().contains(QStringLiteral("WindowActive")) != active)
                continue;
            const QRegularExpressionMatch synced = sync.match(trace, configured.capturedEnd());
            const QString answer = QStringLiteral("wl_callback@%1.done(").arg(synced.captured(1));
            return synced.hasMatch() && trace.indexOf(answer, synced.capturedEnd()) >= 0;
        }
        return false;
    }
    // Closed from its title bar, or by sway's kill: hidden to the tray.
    void closeToTray()
    {
        ASSERT_TRUE(sway_->command(QStringLiteral("[pid=%1] kill").arg(programId())));
        ASSERT_TRUE(DesktopSession::waitUntil([&] { return !sway_->windowOf(programId()); }));
    }

private:
    std::unique_ptr<SwayHarness> sway_;
    QProcessEnvironment environment_;
    std::unique_ptr<StartedProgram> program_;
    QString trayItem_;
};

enum class WindowPlace { hiddenInTheTray, covered, minimizedByTheCompositor };
enum class ShowRequest { trayClick, openAppInTheTrayMenu, secondStartWithAToken, secondStartWithout };

} // namespace

TEST_F(SwayDesktopTest, TheWindowComesToTheFrontWithTheKeyboardWhereverItWasAndWhateverAsksForIt)
{
    // Another person's Velmora, in a session of its own, opens a window of its own over this one.
    QTemporaryDir otherHome;
    QProcessEnvironment otherSession = environment();
    otherSession.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    otherSession.remove(QStringLiteral("SSH_AUTH_SOCK"));
    for (const char *variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
        otherSession.insert(QLatin1String(variable), otherHome.path());
    StartedProgram other(InstalledTree::program(), otherSession);
    const auto otherIsAtTheFront = [&] {
        const std::optional<SwayHarness::Window> window = sway().windowOf(other.processId());
        return window && window->focused;
    };
    ASSERT_TRUE(DesktopSession::waitUntil(otherIsAtTheFront)) << other.errorOutput().right(4000).toStdString();

    const QString program = QStringLiteral("[pid=%1]").arg(programId());
    const auto place = [&](WindowPlace where) {
        const qsizetype mark = traceMark();
        switch (where) {
        case WindowPlace::hiddenInTheTray:
            closeToTray();
            break;
        case WindowPlace::covered:
            ASSERT_TRUE(sway().command(QStringLiteral("[pid=%1] focus").arg(other.processId())));
            ASSERT_TRUE(DesktopSession::waitUntil([&] {
                const std::optional<SwayHarness::Window> window = sway().windowOf(programId());
                return window && !window->visible && otherIsAtTheFront() && tookInTheFocus(mark, false);
            }));
            break;
        case WindowPlace::minimizedByTheCompositor:
            // sway's minimize: the window leaves the screen and the program is told only that
            // it lost the keyboard.
            ASSERT_TRUE(sway().command(program + QStringLiteral(" move scratchpad")));
            ASSERT_TRUE(DesktopSession::waitUntil([&] {
                const std::optional<SwayHarness::Window> window = sway().windowOf(programId());
                return window && !window->visible && tookInTheFocus(mark, false);
            }));
            break;
        }
    };
    const auto ask = [&](ShowRequest request) {
        switch (request) {
        case ShowRequest::trayClick:
            activateTrayItem(trayItem());
            break;
        case ShowRequest::openAppInTheTrayMenu:
            chooseTrayMenuEntry(trayItem(), QStringLiteral("Open App"));
            break;
        case ShowRequest::secondStartWithAToken: {
            // sway 1.7 hands out no tokens to its launches: this one is not sway's own.
            QProcessEnvironment launch = environment();
            launch.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("velmora-test-token"));
            startAgain(launch);
            break;
        }
        case ShowRequest::secondStartWithout:
            startAgain(environment());
            break;
        }
    };

    struct Case {
        const char *name;
        WindowPlace where;
        ShowRequest request;
    };
    const Case cases[] = {
        { "hidden in the tray, tray click", WindowPlace::hiddenInTheTray, ShowRequest::trayClick },
        { "hidden in the tray, Open App", WindowPlace::hiddenInTheTray, ShowRequest::openAppInTheTrayMenu },
        { "hidden in the tray, second start with a token", WindowPlace::hiddenInTheTray,
          ShowRequest::secondStartWithAToken },
        { "hidden in the tray, second start without", WindowPlace::hiddenInTheTray, ShowRequest::secondStartWithout },
        { "covered, tray click", WindowPlace::covered, ShowRequest::trayClick },
        { "covered, Open App", WindowPlace::covered, ShowRequest::openAppInTheTrayMenu },
        { "covered, second start with a token", WindowPlace::covered, ShowRequest::secondStartWithAToken },
        { "covered, second start without", WindowPlace::covered, ShowRequest::secondStartWithout },
        { "minimized, tray click", WindowPlace::minimizedByTheCompositor, ShowRequest::trayClick },
        { "minimized, Open App", WindowPlace::minimizedByTheCompositor, ShowRequest::openAppInTheTrayMenu },
        { "minimized, second start with a token", WindowPlace::minimizedByTheCompositor,
          ShowRequest::secondStartWithAToken },
        { "minimized, second start without", WindowPlace::minimizedByTheCompositor, ShowRequest::secondStartWithout },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        place(c.where);
        const qsizetype mark = traceMark();
        ask(c.request);
        // The next case starts from the front, where the program knows it is.
        const bool atTheFront = DesktopSession::waitUntil([&] { return isAtTheFront() && tookInTheFocus(mark, true); });
        ASSERT_TRUE(atTheFront) << "the window is not at the front";
    }
}

TEST_F(SwayDesktopTest, TheWindowHiddenInTheTrayShowsWhenTheTrayEndsAndTheIconReturnsWithTheTray)
{
    closeToTray();
    sway().stopTrayHost();
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return isAtTheFront(); }))
        << "the window stayed hidden in a tray that is gone";

    ASSERT_EQ(sway().startTrayHost(environment()), QString());
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return !trayItems().isEmpty(); }))
        << "no icon in the tray that returned";
}
