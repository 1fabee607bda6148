// The installed program on an X11 display and under a Wayland compositor, started as a launcher
// starts it: tied to its desktop entry, brought to the front with the launcher's token when it is
// started again, and with its icon in a tray that starts after it.
#include "DesktopSession.h"
#include "E2EEnvironment.h"
#include "FakeTrayHost.h"
#include "InstalledTree.h"
#include "QtPrinters.h"
#include "RootWindowMessages.h"
#include "SwayHarness.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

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

} // namespace

TEST_F(InstalledProgramTest, OnX11ItIsTiedToItsEntryTakesTheLaunchersStartupIdAndShowsInALateTray)
{
    XDisplayHarness &display = session().display();
    RootWindowMessages root(display.displayName());
    // Closing the window hides it to the tray, from which a click brings it back.
    QDir().mkpath(session().home() + QStringLiteral("/.config/velmora"));
    QFile settings(session().home() + QStringLiteral("/.config/velmora/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({ "isMinimizeToMenuBarEnabled": true })");
    settings.close();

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
