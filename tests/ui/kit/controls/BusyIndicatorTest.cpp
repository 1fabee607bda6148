/*
 * Checks that a BusyIndicator starts spinning when shown at the small size, stops when hidden, and
 * stays still when shown again after kit animations are switched off.
 */
#include "kit/controls/BusyIndicator.h"
#include "kit/look/StateAnimation.h"

#include "WidgetHarness.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(BusyIndicator, TurnsOnlyWhileShownAndWhileTheKitAnimates)
{
    WidgetHarness harness;
    StateAnimation::setAnimationsEnabled(true);
    auto *spinner = harness.show(new BusyIndicator);
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_EQ(spinner->size(), QSize(BusyIndicator::smallSize, BusyIndicator::smallSize));
    spinner->hide();
    EXPECT_FALSE(spinner->isSpinning()) << "turns while nobody sees it";

    StateAnimation::setAnimationsEnabled(false);
    spinner->show();
    EXPECT_FALSE(spinner->isSpinning());
}
