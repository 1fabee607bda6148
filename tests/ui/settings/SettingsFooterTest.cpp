#include "settings/SettingsFooter.h"

#include "WidgetHarness.h"
#include "kit/look/StateAnimation.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Takes the URLs the desktop would open in a browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

TEST(SettingsFooter, TheHeartBeatsWhenFirstShownAndTheLinkOpensTheSite)
{
    WidgetHarness harness;
    StateAnimation::setAnimationsEnabled(true);
    UrlCatcher catcher;
    auto *footer = harness.show(new SettingsFooter);
    EXPECT_TRUE(footer->isHeartBeating());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return !footer->isHeartBeating(); }));
    EXPECT_EQ(footer->heartScale(), 1.0);

    auto *link = harness.find("openSSHLink");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    harness.hover(link);
    harness.click(link);
    EXPECT_FALSE(footer->isHeartBeating()) << "only showing makes it beat";
    EXPECT_EQ(catcher.opened, QList<QUrl> { QUrl("https://www.openssh.com") });

    // The window back from the tray shows the footer again: that is no new visit to the tab.
    harness.window()->hide();
    harness.window()->show();
    EXPECT_FALSE(footer->isHeartBeating());
}

#include "SettingsFooterTest.moc"
