/*
 * Checks the settings footer. The heart beats once when the footer is first shown and settles at
 * scale 1. Showing the window again does not start it. The link shows a pointing cursor and emits
 * linkClicked once per click, and the target comes from the static linkUrl.
 */
#include "settings/SettingsFooter.h"

#include "WidgetHarness.h"
#include "kit/look/StateAnimation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;

TEST(SettingsFooter, TheHeartBeatsWhenFirstShownAndTheLinkAsksForTheSite)
{
    WidgetHarness harness;
    // Turns animations on so that showing the footer starts a real beat that can be waited out.
    StateAnimation::setAnimationsEnabled(true);
    auto *footer = harness.show(new SettingsFooter);
    EXPECT_TRUE(footer->isHeartBeating());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return !footer->isHeartBeating(); }));
    EXPECT_EQ(footer->heartScale(), 1.0);

    auto *link = harness.find("openSSHLink");
    ASSERT_NE(link, nullptr);
    QSignalSpy clicked(footer, &SettingsFooter::linkClicked);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    harness.hover(link);
    harness.click(link);
    // Hovering and clicking the link must not restart the beat.
    EXPECT_FALSE(footer->isHeartBeating()) << "only showing makes it beat";
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(SettingsFooter::linkUrl(), QUrl("https://www.openssh.com"));

    // The window back from the tray shows the footer again: that is no new visit to the tab.
    harness.window()->hide();
    harness.window()->show();
    EXPECT_FALSE(footer->isHeartBeating());
}

