/*
 * Pixel tests for three lightweight buttons: popover option rows, inline buttons and toolbar icon
 * tiles. Each test shows widgets in a WidgetHarness and samples or grabs the rendered pixels. It
 * compares them with colours built from Theme roles, so a change in a button's painting or in a
 * role's value shows up as a failed colour match. firstInkColumn turns a grab into the column
 * where content starts. sameImage says whether two renders match pixel for pixel.
 */
#include "kit/controls/AppInlineButton.h"
#include "kit/controls/AppPopoverOptionButton.h"
#include "kit/controls/ToolbarIcon.h"

#include "WidgetHarness.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The first column of an area that clearly differs from its background: where its content starts.
int firstInkColumn(const QImage &image, const QRect &area)
{
    // The area's top-left pixel is taken as the background, so callers must start the area on
    // plain fill. The scan goes column by column and returns the leftmost column holding ink, or
    // -1 when every pixel stays within tolerance 60.
    const QColor background = image.pixelColor(area.topLeft());
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (!colorNear(image.pixelColor(x, y), background, 60))
                return x;
        }
    }
    return -1;
}

// Both images are converted to ARGB32 first, so grabs in different pixel formats are not counted
// as different.
bool sameImage(const QImage &a, const QImage &b) { return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32); }

} // namespace

TEST(AppPopoverOptionButton, RowsLineUpWithTheCheckmarkHiddenAndTintBySelectionAndHover)
{
    // Each appearance gets its own harness, so every expected colour comes from that appearance's
    // theme.
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        WidgetHarness harness(appearance);
        auto *list = new QWidget;
        list->setFixedWidth(190);
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(2);
        auto *selected = new AppPopoverOptionButton(QStringLiteral("Name A-Z"), true);
        auto *other = new AppPopoverOptionButton(QStringLiteral("Name Z-A"), false);
        auto *disabled = new AppPopoverOptionButton(QStringLiteral("Created Oldest First"), false);
        // The disabled row is there to check that hover tinting is suppressed while title
        // alignment is kept.
        disabled->setEnabled(false);
        for (auto *row : { selected, other, disabled })
            column->addWidget(row);
        harness.show(list);
        const Theme theme = Theme::of(list);
        const bool dark = theme.appearance() == Appearance::dark;
        const QColor window = theme.color(ColorRole::window);
        // Samples 8 px in from the left at mid-height, inside the row fill but left of the
        // checkmark and the title.
        const auto fillOf = [&](QWidget *row) { return harness.pixel(row, QPoint(8, row->height() / 2)); };

        EXPECT_EQ(selected->width(), 190);
        EXPECT_GE(selected->height(), 28);
        // Selection tints with accentFill at 0.14 in dark and 0.08 in light, composited over the
        // window colour.
        EXPECT_TRUE(colorNear(fillOf(selected), Theme::composite(theme.color(ColorRole::accentFill, dark ? 0.14 : 0.08), window)));
        EXPECT_TRUE(colorNear(fillOf(other), window));

        const QImage image = harness.grab();
        const auto titleStart = [&](AppPopoverOptionButton *row) {
            const QPoint origin = row->mapTo(harness.window(), QPoint(0, 0));
            // The scan starts 2 px before the reported title offset, so the first ink found is the
            // title's left edge. Subtracting the row's x origin makes the result row-relative.
            return firstInkColumn(image, QRect(origin + QPoint(row->titleOffset() - 2, 4), QSize(40, row->height() - 8)))
                - origin.x();
        };
        // Equal start columns show that a hidden checkmark still reserves its space, so titles
        // line up across rows.
        EXPECT_EQ(titleStart(selected), titleStart(other));
        EXPECT_EQ(titleStart(other), titleStart(disabled));
        // Only the selected row shows its checkmark.
        const auto checkmarkInk = [&](QWidget *row) {
            const QPoint origin = row->mapTo(harness.window(), QPoint(0, 0));
            // The 12 px strip starting at x 17 is where a checkmark would be drawn; -1 means
            // nothing is drawn there.
            return firstInkColumn(image, QRect(origin + QPoint(17, 4), QSize(12, row->height() - 8)));
        };
        EXPECT_NE(checkmarkInk(selected), -1);
        EXPECT_EQ(checkmarkInk(other), -1);

        // Hover raises the tint to 0.22 in dark or 0.14 in light, over the window.
        harness.hover(other);
        EXPECT_TRUE(colorNear(fillOf(other), Theme::composite(theme.color(ColorRole::accentFill, dark ? 0.22 : 0.14), window)));
        harness.hover(disabled);
        // A disabled row never becomes hovered, so its fill stays the plain window colour.
        EXPECT_FALSE(disabled->isHovered());
        EXPECT_TRUE(colorNear(fillOf(disabled), window));
    }
}

TEST(AppPopoverOptionButton, AClickActsButNeverChangesTheSelectionItself)
{
    WidgetHarness harness;
    auto *row = harness.show(new AppPopoverOptionButton(QStringLiteral("Host A-Z"), false));
    row->setFixedWidth(190);
    int clicks = 0;
    // The row reports the click but leaves selection to its caller. setSelected is the only way
    // selection changes, and a click on a selected row keeps it selected.
    QObject::connect(row, &QAbstractButton::clicked, [&] { ++clicks; });
    harness.click(row);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(row->isSelected());
    row->setSelected(true);
    harness.click(row);
    EXPECT_TRUE(row->isSelected());
}

TEST(AppInlineButton, IsTintedUnderThePointerOnlyWhileEnabled)
{
    WidgetHarness harness;
    auto *enabled = harness.show(new AppInlineButton(QStringLiteral("Use default")));
    auto *disabled = harness.show(new AppInlineButton(QStringLiteral("Use default")));
    disabled->setEnabled(false);
    const Theme theme = Theme::of(enabled);
    // Samples 4 px in at mid-height, inside the button's background.
    const QPoint inside(4, enabled->height() / 2);

    EXPECT_TRUE(colorNear(harness.pixel(enabled, inside), theme.color(ColorRole::window)));
    harness.hover(enabled);
    // Hover composites accentFill at 0.12 over the window, with no split between appearances.
    EXPECT_TRUE(colorNear(harness.pixel(enabled, inside), Theme::composite(theme.color(ColorRole::accentFill, 0.12), theme.color(ColorRole::window))));
    harness.hover(disabled);
    EXPECT_FALSE(disabled->isHovered());
    EXPECT_TRUE(colorNear(harness.pixel(disabled, inside), theme.color(ColorRole::window)));
}

TEST(ToolbarIconButton, TileFollowsHoverAndAppearance)
{
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        WidgetHarness harness(appearance);
        auto *tile = harness.show(new ToolbarIconButton(QStringLiteral("arrow.clockwise")));
        const Theme theme = Theme::of(tile);
        const QColor window = theme.color(ColorRole::window);
        const QColor resting = theme.color(ColorRole::controlBackground);

        // The tile is 28 by 28. Column 4 samples the fill, and column 0 samples the border, which
        // at rest is separator at 0.34 over the resting fill.
        EXPECT_EQ(tile->size(), QSize(28, 28));
        EXPECT_TRUE(colorNear(harness.pixel(tile, { 4, 14 }), resting));
        EXPECT_TRUE(colorNear(harness.pixel(tile, { 0, 14 }),
                              Theme::composite(theme.color(ColorRole::separator, 0.34), resting)));
        harness.hover(tile);
        // The hovered fill is hoverFill over the window, and the border strengthens to separator
        // at 0.58 over that hovered fill.
        const QColor hovered = Theme::composite(theme.color(ColorRole::hoverFill), window);
        EXPECT_TRUE(colorNear(harness.pixel(tile, { 4, 14 }), hovered));
        EXPECT_TRUE(colorNear(harness.pixel(tile, { 0, 14 }), Theme::composite(theme.color(ColorRole::separator, 0.58), hovered)));
    }
}

TEST(ToolbarIconButton, ADisabledTileIsFadedWithItsSymbolSecondaryEvenUnderThePointer)
{
    WidgetHarness harness;
    auto *enabled = harness.show(new ToolbarIconButton(QStringLiteral("arrow.up.arrow.down")));
    auto *disabled = harness.show(new ToolbarIconButton(QStringLiteral("arrow.up.arrow.down")));
    disabled->setEnabled(false);
    const Theme theme = Theme::of(disabled);
    const QColor window = theme.color(ColorRole::window);

    // The disabled fill is controlBackground at 0.5, faded further to 0.48 opacity, then
    // composited over the window.
    const QColor fill = Theme::composite(Theme::withOpacity(theme.color(ColorRole::controlBackground, 0.5), 0.48), window);
    EXPECT_TRUE(colorNear(harness.pixel(disabled, { 4, 14 }), fill));

    // Copies the 16 by 16 symbol area starting 6 px into the tile, in window coordinates, from a
    // fresh grab on each call.
    const auto symbolOf = [&](QWidget *tile) { return harness.grab().copy(QRect(tile->mapTo(harness.window(), QPoint(6, 6)), QSize(16, 16))); };
    const QImage before = symbolOf(disabled);
    harness.hover(disabled);
    EXPECT_FALSE(disabled->isHovered());
    // Identical symbol pixels show that hovering does not switch a disabled tile's symbol colour.
    EXPECT_TRUE(sameImage(symbolOf(disabled), before));

    // The same pointer makes an enabled tile's symbol primary.
    const QImage enabledBefore = symbolOf(enabled);
    harness.hover(enabled);
    EXPECT_FALSE(sameImage(symbolOf(enabled), enabledBefore));
}

TEST(ToolbarIconButton, PressingShrinksAndFadesAnEnabledTileOnlyAndReleasingRestoresIt)
{
    WidgetHarness harness;
    auto *enabled = harness.show(new ToolbarIconButton(QStringLiteral("arrow.clockwise")));
    auto *disabled = harness.show(new ToolbarIconButton(QStringLiteral("arrow.clockwise")));
    disabled->setEnabled(false);
    const auto look = [&](QWidget *tile) { return harness.grab().copy(QRect(tile->mapTo(harness.window(), QPoint(0, 0)), tile->size())); };

    harness.hover(enabled);
    const QImage hovered = look(enabled);
    harness.press(enabled);
    EXPECT_FALSE(sameImage(look(enabled), hovered));
    // The edge moved in: the corner of the border row shows more of the window.
    EXPECT_GT(look(enabled).pixelColor(14, 0).lightness(), hovered.pixelColor(14, 0).lightness());
    harness.release(enabled);
    // Releasing returns the tile to exactly its hovered render, so the press effect leaves no
    // trace.
    EXPECT_TRUE(sameImage(look(enabled), hovered));

    const QImage resting = look(disabled);
    harness.press(disabled);
    // A disabled tile ignores the press, and its render still matches the resting one.
    EXPECT_TRUE(sameImage(look(disabled), resting));
    harness.release(disabled);
}
