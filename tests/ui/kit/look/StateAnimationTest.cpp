/*
 * Tests StateAnimation and HoverTracker on widgets shown by WidgetHarness. With the static
 * animation switch on, setOn moves progress towards 1 or 0 over time. With it off, progress jumps
 * at once with a single progressChanged signal, and setting the same state again emits nothing.
 * HoverTracker is checked for each Gate: whileEnabled records entry only over an enabled widget,
 * always records it regardless, and a widget disabled while hovered stays hovered until the
 * pointer leaves.
 */
#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include "WidgetHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;

TEST(StateAnimation, EasesTowardsTheNewStateAndJumpsWhenAnimationsAreOff)
{
    WidgetHarness harness;
    QWidget widget;

    // The switch is static and stays as set, so each half sets it before creating its object.
    StateAnimation::setAnimationsEnabled(true);
    StateAnimation animated(&widget);
    animated.setOn(true);
    // Directly after setOn, progress is still below 1, which shows the change is animated rather
    // than applied at once.
    EXPECT_LT(animated.progress(), 1.0) << "the change shows at once although animations are on";
    EXPECT_TRUE(harness.waitUntil([&] { return animated.progress() == 1.0; }));
    animated.setOn(false);
    EXPECT_TRUE(harness.waitUntil([&] { return animated.progress() == 0.0; }));

    StateAnimation::setAnimationsEnabled(false);
    StateAnimation immediate(&widget);
    QSignalSpy steps(&immediate, &StateAnimation::progressChanged);
    immediate.setOn(true);
    EXPECT_EQ(immediate.progress(), 1.0);
    // A jump emits exactly one step, and repeating the same state below adds none.
    EXPECT_EQ(steps.count(), 1);
    immediate.setOn(true);
    EXPECT_EQ(steps.count(), 1);
}

TEST(HoverTracker, RecordsThePointerOnlyOverAnEnabledWidgetUnlessToldOtherwise)
{
    struct Case {
        const char *name;
        HoverTracker::Gate gate;
        bool enabledOnEntry;
        bool hoveredAfterEntry;
    };
    const Case cases[] = {
        { "enabled", HoverTracker::Gate::whileEnabled, true, true },
        { "disabled", HoverTracker::Gate::whileEnabled, false, false },
        { "disabled, recorded always", HoverTracker::Gate::always, false, true },
    };
    for (const auto &c : cases) {
        WidgetHarness harness;
        auto *widget = harness.show(new QWidget);
        widget->setFixedSize(40, 20);
        HoverTracker tracker(widget, c.gate);
        // The gate is applied to the widget's state when the pointer enters, which is why it is
        // set here rather than at construction.
        widget->setEnabled(c.enabledOnEntry);

        harness.hover(widget);
        EXPECT_EQ(tracker.isHovered(), c.hoveredAfterEntry) << c.name;
        harness.leave();
        EXPECT_FALSE(tracker.isHovered()) << c.name;
    }
}

TEST(HoverTracker, AWidgetDisabledUnderThePointerStaysHoveredUntilThePointerLeaves)
{
    WidgetHarness harness;
    auto *widget = harness.show(new QWidget);
    widget->setFixedSize(40, 20);
    HoverTracker tracker(widget);

    harness.hover(widget);
    ASSERT_TRUE(tracker.isHovered());
    widget->setEnabled(false);
    // Moving within the now-disabled widget keeps the hover recorded.
    harness.hover(widget, QPoint(5, 5));
    EXPECT_TRUE(tracker.isHovered());
    harness.leave();
    EXPECT_FALSE(tracker.isHovered());
}
