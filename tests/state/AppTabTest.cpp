/*
 * Checks that an AppTab is built only from an exact raw value, and that its tabs list titles,
 * accessibility labels and number shortcuts in allCases order.
 */
#include "AppTab.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(AppTab, IsBuiltOnlyFromItsExactRawValues)
{
    EXPECT_EQ(fromRaw<AppTab>("knownHosts"), AppTab::knownHosts);
    EXPECT_EQ(fromRaw<AppTab>("settings"), AppTab::settings);
    // Matching is exact and case-sensitive: "Keys" is a display title, not a raw value, and
    // "known_hosts" is not "knownHosts".
    EXPECT_EQ(fromRaw<AppTab>("Keys"), std::nullopt);
    EXPECT_EQ(fromRaw<AppTab>("known_hosts"), std::nullopt);
    EXPECT_EQ(fromRaw<AppTab>(""), std::nullopt);
}

TEST(AppTab, OffersTheHeaderItsTabsInOrderWithLabelsAndShortcuts)
{
    QStringList titles, labels, shortcuts;
    // allCases fixes the header's order, which the shortcuts "1" to "4" follow.
    for (const AppTab tab : allCases<AppTab>) {
        titles << title(tab);
        labels << accessibilityLabel(tab);
        shortcuts << keyboardShortcut(tab);
    }
    EXPECT_EQ(titles, QStringList({ "Keys", "Config", "Known Hosts", "Settings" }));
    EXPECT_EQ(labels, QStringList({ "Keys tab", "Config tab", "Known Hosts tab", "Settings tab" }));
    EXPECT_EQ(shortcuts, QStringList({ "1", "2", "3", "4" }));
}
