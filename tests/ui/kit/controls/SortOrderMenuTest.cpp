/*
 * Tests the SortOrderMenu tile bound to BoundSettings. It covers the rows listed, the checked row,
 * and choosing by click or key. It also covers closing by a second click or Escape, a disabled
 * tile's look and where the popover opens. bindSortOrderMenu links a menu to a getter and setter
 * pair, and the settings' writes counter shows whether a choice reached the setter. popoverClosed
 * polls until the menu is not presented and Qt has no active popup, so tests never assume closing
 * happens at once.
 */
#include "kit/controls/AppPopoverOptionButton.h"
#include "kit/controls/SortOrderMenu.h"

#include "../forms/BoundSettings.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QStringList titlesOf(const QList<AppPopoverOptionButton *> &rows)
{
    QStringList titles;
    for (const AppPopoverOptionButton *row : rows)
        titles.append(row->title());
    return titles;
}

QStringList checkedOf(const QList<AppPopoverOptionButton *> &rows)
{
    QStringList titles;
    for (const AppPopoverOptionButton *row : rows) {
        if (row->isSelected())
            titles.append(row->title());
    }
    return titles;
}

bool popoverClosed(const SortOrderMenu *menu)
{
    return WidgetHarness::waitUntil([menu] { return !menu->isPresented() && !QApplication::activePopupWidget(); });
}

void pressKey(QWidget *focused, Qt::Key key)
{
    // The key goes to the top-level window's handle so it reaches whichever widget holds focus.
    // Processing events lets the menu react before the next check.
    QTest::keyClick(focused->window()->windowHandle(), key);
    QApplication::processEvents();
}

// Opens the menu, checks its rows and chooses the current order again.
template<typename E>
void expectRowsAndRechoice(E current, const QStringList &titles, E (BoundSettings::*getter)() const,
                           void (BoundSettings::*setter)(E))
{
    WidgetHarness harness;
    BoundSettings settings;
    (settings.*setter)(current);
    settings.writes = 0;
    auto *menu = harness.show(new SortOrderMenu(QStringLiteral("Sort"), QStringLiteral("Sort order")));
    // The template argument picks the enum whose items become the rows.
    bindSortOrderMenu<E>(menu, &settings, getter, setter);

    harness.click(menu);
    ASSERT_TRUE(menu->isPresented());
    const QList<AppPopoverOptionButton *> rows = menu->rows();
    EXPECT_EQ(titlesOf(rows), titles);
    // Exactly one row is checked: the one titled for the current order.
    EXPECT_EQ(checkedOf(rows), QStringList { title(current) });
    EXPECT_EQ(menu->popover()->width(), 190);

    // Clicking the row that is already selected must still write once and close the popover, so a
    // repeated choice is not skipped.
    const auto chosen = std::find_if(rows.begin(), rows.end(), [](auto *row) { return row->isSelected(); });
    harness.click(*chosen);
    EXPECT_EQ(settings.writes, 1);
    EXPECT_EQ((settings.*getter)(), current);
    EXPECT_TRUE(popoverClosed(menu));
}

} // namespace

TEST(SortOrderMenu, ListsEveryOrderInCaseOrderChecksTheCurrentOneAndWritesARepeatedChoice)
{
    expectRowsAndRechoice(SSHKeySortOrder::createdAscending,
                          { "Name A-Z", "Name Z-A", "Created Oldest First", "Created Newest First" },
                          &BoundSettings::keySortOrder, &BoundSettings::setKeySortOrder);
    expectRowsAndRechoice(SSHConfigSortOrder::hostNameDescending,
                          { "Default", "Host A-Z", "Host Z-A", "HostName A-Z", "HostName Z-A" },
                          &BoundSettings::configSortOrder, &BoundSettings::setConfigSortOrder);
    expectRowsAndRechoice(SSHKnownHostSortOrder::original, { "Line Order", "Host A-Z", "Host Z-A", "Key Type" },
                          &BoundSettings::knownHostsSortOrder, &BoundSettings::setKnownHostsSortOrder);
}

TEST(SortOrderMenu, BuildsItsRowsFromTheCurrentOrderAtEachOpening)
{
    WidgetHarness harness;
    BoundSettings settings;
    auto *menu = harness.show(new SortOrderMenu(QStringLiteral("Sort"), QStringLiteral("Sort order")));
    bindSortOrderMenu<SSHKeySortOrder>(menu, &settings, &BoundSettings::keySortOrder, &BoundSettings::setKeySortOrder);

    harness.click(menu);
    // Row 3 of the key orders is Created Newest First, which maps to createdDescending.
    harness.click(menu->rows().at(3));
    EXPECT_EQ(settings.keySortOrder(), SSHKeySortOrder::createdDescending);
    ASSERT_TRUE(popoverClosed(menu));

    // The order is changed outside the menu. The next opening must show it, which shows that rows
    // are rebuilt on each opening.
    settings.setKeySortOrder(SSHKeySortOrder::nameDescending);
    harness.click(menu);
    EXPECT_EQ(checkedOf(menu->rows()), QStringList { "Name Z-A" });
}

TEST(SortOrderMenu, ASecondClickOnTheTileClosesThePopoverWithoutAChoice)
{
    WidgetHarness harness;
    BoundSettings settings;
    auto *menu = harness.show(new SortOrderMenu(QStringLiteral("Sort"), QStringLiteral("Sort order")));
    bindSortOrderMenu<SSHKeySortOrder>(menu, &settings, &BoundSettings::keySortOrder, &BoundSettings::setKeySortOrder);

    harness.click(menu);
    ASSERT_TRUE(menu->isPresented());
    // A second click on the tile dismisses the popover without writing anything.
    harness.click(menu);
    EXPECT_TRUE(popoverClosed(menu));
    // One more event turn checks that the menu stays closed afterwards.
    QApplication::processEvents();
    EXPECT_FALSE(menu->isPresented());
    EXPECT_EQ(settings.writes, 0);
}

TEST(SortOrderMenu, MovesWithTheArrowKeysChoosesWithReturnAndClosesOnEscapeWithoutWriting)
{
    WidgetHarness harness;
    BoundSettings settings;
    auto *menu = harness.show(new SortOrderMenu(QStringLiteral("Sort"), QStringLiteral("Sort order")));
    bindSortOrderMenu<SSHConfigSortOrder>(menu, &settings, &BoundSettings::configSortOrder,
                                          &BoundSettings::setConfigSortOrder);

    menu->setFocus(Qt::TabFocusReason);
    // Space opens the popover from keyboard focus and moves focus onto the first row.
    pressKey(menu, Qt::Key_Space);
    ASSERT_TRUE(menu->isPresented());
    ASSERT_TRUE(menu->rows().at(0)->hasFocus());
    pressKey(menu->rows().at(0), Qt::Key_Escape);
    EXPECT_TRUE(popoverClosed(menu));
    EXPECT_EQ(settings.writes, 0);

    menu->setFocus(Qt::TabFocusReason);
    pressKey(menu, Qt::Key_Space);
    ASSERT_TRUE(menu->isPresented());
    // From row 0, Down three times and Up once lands on row 2, Host Z-A. Return then writes
    // hostDescending.
    for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up })
        pressKey(QApplication::focusWidget(), key);
    EXPECT_TRUE(menu->rows().at(2)->hasFocus());
    pressKey(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(settings.configSortOrder(), SSHConfigSortOrder::hostDescending);
    EXPECT_TRUE(popoverClosed(menu));
}

TEST(SortOrderMenu, ADisabledTileNeverHighlights)
{
    WidgetHarness harness;
    auto *menu = harness.show(new SortOrderMenu(QStringLiteral("Sort"), QStringLiteral("Sort order")));
    // Disabling must change the tile's render, and a later hover must leave that disabled render
    // unchanged.
    const QImage resting = harness.grab();
    menu->setEnabled(false);
    const QImage disabled = harness.grab();
    harness.hover(menu);
    EXPECT_FALSE(menu->isHovered());
    EXPECT_EQ(harness.grab(), disabled);
    EXPECT_NE(disabled, resting);
    // The first constructor argument becomes the tooltip and the second the accessible name.
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Sort"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Sort order"));
}

TEST(AppPopover, OpensBelowItsAnchorUnlessTheScreenHasNoRoomThere)
{
    for (const bool roomBelow : { true, false }) {
        WidgetHarness harness;
        auto *menu = harness.show(new SortOrderMenu(QStringLiteral("Sort"), QStringLiteral("Sort order")));
        // The options are the key sort orders, with an empty QVariant as the current value.
        menu->setOptions([] { return formMenuItems<SSHKeySortOrder>(); }, [] { return QVariant(); });
        const QRect available = menu->screen()->availableGeometry();
        // Places the window so its frame ends at the bottom of the screen's available area,
        // leaving no room below the tile.
        const int nearBottom = available.bottom() - harness.window()->frameGeometry().height();
        harness.window()->move(available.left() + 100, roomBelow ? available.top() : nearBottom);
        QApplication::processEvents();

        harness.click(menu);
        ASSERT_TRUE(menu->isPresented());
        const QRect anchor(menu->mapToGlobal(QPoint(0, 0)), menu->size());
        const QRect popover = menu->popover()->geometry();
        // The popover should open below the anchor when there is room and above it otherwise.
        // Either way it stays inside the available area, centred on the tile within 1 px.
        if (roomBelow)
            EXPECT_GT(popover.top(), anchor.bottom());
        else
            EXPECT_LT(popover.bottom(), anchor.top());
        EXPECT_TRUE(available.contains(popover));
        EXPECT_NEAR(popover.center().x(), anchor.center().x(), 1);
        // Closing the popover here means the next iteration starts without a popup open.
        menu->popover()->close();
    }
}
