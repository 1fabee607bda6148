#include "SystemTrayWatcher.h"

#include "FakeTrayHost.h"
#include "PrivateSessionBus.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::FakeTrayHost;

namespace {

class SystemTrayWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus_.unavailableReason().isEmpty())
            GTEST_SKIP() << bus_.unavailableReason().toStdString();
        host_ = std::make_unique<FakeTrayHost>(bus_.address());
    }

    [[nodiscard]] QDBusConnection bus() { return bus_.connect(); }
    FakeTrayHost &host() { return *host_; }

private:
    test::PrivateSessionBus bus_;
    std::unique_ptr<FakeTrayHost> host_;
};

// Offscreen there is no X11 tray: only the session bus can offer one.
TEST_F(SystemTrayWatcherTest, ATrayThatStartsLaterIsReportedAndSoIsItsEnd)
{
    SystemTrayWatcher watcher(bus());
    QSignalSpy changes(&watcher, &SystemTrayWatcher::availabilityChanged);
    EXPECT_FALSE(watcher.isAvailable());

    ASSERT_TRUE(host().start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 1; }));
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(watcher.isAvailable());

    host().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 2; }));
    EXPECT_FALSE(changes.at(1).at(0).toBool());
    EXPECT_FALSE(watcher.isAvailable());
}

TEST_F(SystemTrayWatcherTest, AWatcherCountsOnlyOnceAHostShowsItsItems)
{
    ASSERT_TRUE(host().start(false));
    SystemTrayWatcher watcher(bus());
    QSignalSpy changes(&watcher, &SystemTrayWatcher::availabilityChanged);
    EXPECT_FALSE(watcher.isAvailable());

    host().registerHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 1; }));
    EXPECT_TRUE(watcher.isAvailable());
}

TEST_F(SystemTrayWatcherTest, ATrayRunningAtTheStartIsThereAtOnce)
{
    ASSERT_TRUE(host().start());
    SystemTrayWatcher watcher(bus());
    EXPECT_TRUE(watcher.isAvailable());
}

// Offscreen there is no X11 tray either: an icon made there is the XEmbed kind that no X11 tray
// will show.
TEST_F(SystemTrayWatcherTest, OnceTheIconIsMadeOnlyATrayOfItsKindCounts)
{
    // On one connection both hear of the tray in the same turn and ask it in order.
    QDBusConnection connection = bus();
    SystemTrayWatcher watcher(connection);
    QSignalSpy changes(&watcher, &SystemTrayWatcher::availabilityChanged);
    watcher.iconMade();
    SystemTrayWatcher other(connection);
    QSignalSpy otherChanges(&other, &SystemTrayWatcher::availabilityChanged);

    ASSERT_TRUE(host().start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherChanges.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher.isAvailable());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SystemTrayWatcherTest, AnIconMadeForAHostCountsOnlyWhileThereIsOne)
{
    ASSERT_TRUE(host().start());
    SystemTrayWatcher watcher(bus());
    QSignalSpy changes(&watcher, &SystemTrayWatcher::availabilityChanged);
    watcher.iconMade();
    EXPECT_TRUE(watcher.isAvailable());
    EXPECT_EQ(changes.count(), 0);

    host().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() == 1; }));
    EXPECT_FALSE(watcher.isAvailable());
}

} // namespace

TEST(SystemTrayWatcher, WithoutASessionBusThereIsNoTray)
{
    SystemTrayWatcher watcher(QDBusConnection(QStringLiteral("no such connection")));
    EXPECT_FALSE(watcher.isAvailable());
}
