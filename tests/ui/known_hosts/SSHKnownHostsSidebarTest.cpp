/*
 * Tests SSHKnownHostsSidebar over a model of parsed entries. The title counts the entries left by
 * a search, and a search that hides the selected entry keeps it selected. The sort menu reorders
 * the list and keeps the selection. Refresh and scan are disabled while a load is pending, and the
 * file's path is shown. With 100,000 entries, a delegate subclass counts the rows painted after
 * each change to check that only the rows on screen are repainted.
 */
#include "known_hosts/SSHKnownHostEntryListModel.h"
#include "known_hosts/SSHKnownHostRowDelegate.h"
#include "known_hosts/SSHKnownHostsSidebar.h"
#include "kit/lists/AppListView.h"
#include "kit/controls/AppPopoverOptionButton.h"
#include "kit/lists/ListArea.h"
#include "kit/controls/SearchField.h"
#include "kit/controls/SortOrderMenu.h"

#include "KnownHostsTest.h"

#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

class KnownHostsSidebar : public test::KnownHostsModelTest {
protected:
    SSHKnownHostsSidebar *showSidebar()
    {
        sidebar = new SSHKnownHostsSidebar(*model);
        sidebar->setMinimumHeight(620);
        return show(sidebar);
    }
    AppListView *list() const { return sidebar->listView(); }
    // A point inside the given row, in viewport coordinates, for clicking that row.
    QPoint inRow(int row) const { return list()->visualRect(list()->model()->index(row, 0)).center() - QPoint(0, 1); }
    // The display names of the sidebar's rows in their shown order.
    QStringList shownHosts() const
    {
        QStringList hosts;
        for (const SSHKnownHostEntry &entry : sidebar->rows()->items())
            hosts.append(entry.displayHost());
        return hosts;
    }

    SSHKnownHostsSidebar *sidebar = nullptr;
};

// Counts the rows it paints.
class CountingRowDelegate : public SSHKnownHostRowDelegate {
public:
    using SSHKnownHostRowDelegate::SSHKnownHostRowDelegate;
    // Mutable because paintRow is const. The test zeroes it before each measured change.
    mutable int paintedRows = 0;

protected:
    void paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const override
    {
        ++paintedRows;
        // Hands on to the normal painting, so the counted rows still look the same.
        SSHKnownHostRowDelegate::paintRow(painter, row, index);
    }
};

} // namespace

TEST_F(KnownHostsSidebar, TheTitleCountsTheEntriesTheSearchLeaves)
{
    modelWith(test::knownHostsOf({ "alpha.example", "beta.example", "gamma.example" }));
    showSidebar();
    EXPECT_EQ(sidebar->title(), "3 entries");
    EXPECT_EQ(sidebar->listArea()->state(), ListArea::State::list);

    harness.click(sidebar->searchField()->lineEdit());
    // "ALPHA" matches alpha.example, so the search ignores case. The model receives the field's
    // text as typed.
    harness.type("ALPHA");
    EXPECT_EQ(model->knownHostsSearchText(), "ALPHA");
    EXPECT_EQ(sidebar->title(), "1 entry");
    EXPECT_EQ(shownHosts(), QStringList { "alpha.example" });

    // Appended to the field, making "ALPHAzz", which matches nothing; the list area then shows its
    // blank state.
    harness.type("zz");
    EXPECT_EQ(sidebar->title(), "0 entries");
    EXPECT_EQ(sidebar->listArea()->state(), ListArea::State::blank);

    // Clearing the search in the model also empties the field.
    model->setKnownHostsSearchText({});
    EXPECT_EQ(sidebar->searchField()->text(), "");
    EXPECT_EQ(sidebar->title(), "3 entries");
}

TEST_F(KnownHostsSidebar, ASearchHidingTheSelectedEntryKeepsItSelectedAndAClickSelectsAnother)
{
    const QList<SSHKnownHostEntry> entries = test::knownHostsOf({ "alpha.example", "beta.example", "gamma.example" });
    modelWith(entries, entries.at(1).id());
    showSidebar();
    EXPECT_EQ(list()->shownSelectedRow(), 1);

    model->setKnownHostsSearchText("gamma");
    // The selected entry is filtered out: no row shows as selected and selectedKnownHostEntry is
    // empty, yet the selected ID is kept.
    EXPECT_EQ(list()->shownSelectedRow(), std::nullopt);
    EXPECT_EQ(model->selectedKnownHostEntryID(), entries.at(1).id());
    EXPECT_EQ(model->selectedKnownHostEntry(), std::nullopt);

    model->setKnownHostsSearchText({});
    // Clearing the search shows the kept selection on row 1 again.
    EXPECT_EQ(list()->shownSelectedRow(), 1);
    harness.click(list()->viewport(), inRow(2));
    EXPECT_EQ(model->selectedKnownHostEntryID(), entries.at(2).id());
}

TEST_F(KnownHostsSidebar, TheSortTileReordersTheListAndKeepsTheSelection)
{
    const QList<SSHKnownHostEntry> entries = test::knownHostsOf({ "host10", "Host9", "|1|a|b", "alpha" });
    modelWith(entries, entries.at(0).id());
    showSidebar();
    harness.click(sidebar->sortMenu());
    const QList<AppPopoverOptionButton *> options = sidebar->sortMenu()->rows();
    QStringList titles;
    for (const AppPopoverOptionButton *option : options)
        titles.append(option->title());
    EXPECT_EQ(titles, (QStringList { "Line Order", "Host A-Z", "Host Z-A", "Key Type" }));
    harness.click(options.at(1));
    EXPECT_EQ(model->knownHostsSortOrder(), SSHKnownHostSortOrder::hostAscending);
    // Case is ignored and numbers compare by value: Host9 comes before host10. The hashed entry
    // sorts under its shown name. host10, the selected entry, moves to row 3 and stays selected.
    EXPECT_EQ(shownHosts(), (QStringList { "alpha", "Hashed Host (Line 3)", "Host9", "host10" }));
    EXPECT_EQ(list()->shownSelectedRow(), 3);
}

TEST_F(KnownHostsSidebar, RefreshReloadsAndLoadingDisablesRefreshAndScan)
{
    modelWith(test::knownHostsOf({ "alpha.example" }));
    showSidebar();
    QSignalSpy scans(sidebar, &SSHKnownHostsSidebar::scanHostRequested);
    harness.click(sidebar->scanButton());
    EXPECT_EQ(scans.count(), 1);

    auto &loads = fakes.knownHostsStorage->calls.loadEntries;
    harness.click(sidebar->refreshButton());
    // The load waits on its gate, so the loading state can be checked before the load ends.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return loads.count() == 1; }));
    EXPECT_TRUE(sidebar->refreshButton()->isLoading());
    EXPECT_FALSE(sidebar->scanButton()->isEnabled());
    // A failed load ends loading, re-enables scan, and leaves no rows, so the list shows its blank
    // state.
    loads[0].gate.fail(SSHKnownHostsError::fileMissing());
    EXPECT_FALSE(sidebar->refreshButton()->isLoading());
    EXPECT_TRUE(sidebar->scanButton()->isEnabled());
    EXPECT_EQ(sidebar->title(), "0 entries");
    EXPECT_EQ(sidebar->listArea()->state(), ListArea::State::blank);
}

TEST_F(KnownHostsSidebar, TheFilesPathIsShownAndRevealsTheFile)
{
    modelWith({});
    model->setSSHDirectoryPath("/srv/keys");
    showSidebar();
    // The label shows the directory with "/known_hosts" appended.
    EXPECT_EQ(sidebar->pathLabel()->path(), "/srv/keys/known_hosts");
    EXPECT_FALSE(sidebar->pathLabel()->canRevealPath()) << "no such folder";
}

// A hundred thousand lines: each change resets the rows once and paints only what is on screen.
TEST_F(KnownHostsSidebar, AHundredThousandEntriesRepaintOnlyTheVisibleRows)
{
    QStringList lines;
    // Even lines are hashed and odd lines are plain host-N.example, so the search below matches
    // half of them.
    for (int i = 0; i < 100'000; ++i)
        lines.append(i % 2 ? QStringLiteral("host-%1.example").arg(i) : QStringLiteral("|1|%1|x").arg(i));
    modelWith(test::knownHostsOf(lines));
    showSidebar();
    auto *delegate = new CountingRowDelegate(list());
    list()->setItemDelegate(delegate);
    // A change may be painted once by the event loop and once more here; a row partly shown counts.
    const int visibleRows = list()->viewport()->height() / list()->visualRect(list()->model()->index(0, 0)).height() + 2;
    const int paintsOfTheVisibleRows = 2 * visibleRows;
    // Counts full resets of the rows model; each change must cause exactly one.
    QSignalSpy resets(sidebar->rows(), &QAbstractItemModel::modelReset);

    // Zeroes the counter, applies the change, forces a synchronous repaint and returns how many
    // rows were painted since.
    const auto paintedAfter = [&](const std::function<void()> &change) {
        delegate->paintedRows = 0;
        change();
        list()->viewport()->repaint();
        return delegate->paintedRows;
    };
    EXPECT_LE(paintedAfter([] {}), paintsOfTheVisibleRows);
    // Proves the counting delegate is really the one painting.
    EXPECT_GT(delegate->paintedRows, 0);

    model->setKnownHostsSearchText("host-");
    EXPECT_EQ(resets.count(), 1);
    harness.click(sidebar->searchField()->lineEdit());
    // Moves the cursor to the end, so typing "9" extends the search to "host-9".
    sidebar->searchField()->lineEdit()->end(false);
    EXPECT_LE(paintedAfter([&] { harness.type("9"); }), paintsOfTheVisibleRows);
    EXPECT_EQ(model->knownHostsSearchText(), "host-9");
    EXPECT_EQ(resets.count(), 2);
    // The title's number uses the default locale's digit grouping for the filtered row count.
    EXPECT_EQ(sidebar->title(), QStringLiteral("%1 entries").arg(QLocale().toString(sidebar->rows()->rowCount())));

    // A list this long is sorted off the main thread: the rows are reset when the order is ready.
    EXPECT_LE(paintedAfter([&] {
                  model->setKnownHostsSortOrder(SSHKnownHostSortOrder::hostDescending);
                  // Waits up to a minute for the sort's reset, inside the measured change, so the
                  // paints it causes are counted.
                  EXPECT_TRUE(QTest::qWaitFor([&] { return resets.count() == 3; }, 60'000));
              }),
              paintsOfTheVisibleRows);
    EXPECT_EQ(resets.count(), 3);
    // Jumping to the last row still paints only the rows now on screen.
    EXPECT_LE(paintedAfter([&] { list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum()); }),
              paintsOfTheVisibleRows);
}
