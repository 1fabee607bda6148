/*
 * Tests the sidebar's list of config hosts: the dot each row paints for a reachability status,
 * what a screen reader hears, the row delegate's layout for long users and aliases, and how the
 * list handles many blocks. The fixture's showList builds the row model and the list over an
 * AppModel and shows them. dotPixel reads the painted colour back at the point the delegate's own
 * layout places the dot. Most tests use fakes; the last uses the real storage and the real
 * reachability checker against loopback listeners.
 */
#include "ConfigScreenTest.h"

#include "TempWorkspace.h"
#include "config/SSHConfigEntryList.h"
#include "config/SSHConfigEntryListModel.h"
#include "config/SSHConfigRowDelegate.h"
#include "config/SSHConfigStorage.h"
#include "config/SSHConfigView.h"
#include "config/SSHConfigSidebar.h"
#include "kit/lists/AppListView.h"
#include "remote/SSHHostReachabilityChecker.h"

#include <QApplication>
#include <QScrollBar>
#include <QTcpServer>

using namespace velmora;
using test::block;

namespace {

using Status = SSHConfigHostReachabilityStatus;

class SSHConfigEntryListTest : public test::ConfigScreenTest {
protected:
    // What showList returns. rows is parented to list, so deleting list frees both.
    struct Shown {
        SSHConfigEntryListModel *rows;
        SSHConfigEntryList *list;
    };

    // The row model is created first and then re-parented to the list, which ties its lifetime to
    // the list; tests that show several lists delete only shown.list.
    Shown showList(AppModel &model, QSize size = { 340, 300 })
    {
        auto *rows = new SSHConfigEntryListModel(model);
        auto *list = new SSHConfigEntryList(model, *rows);
        rows->setParent(list);
        list->setFixedSize(size);
        harness.show(list);
        return { rows, list };
    }

    // The colour at the middle of where the row's dot goes.
    QColor dotPixel(const Shown &shown, int row)
    {
        // Probes the point that SSHConfigRowDelegate::layout gives for the dot in that row's rect,
        // so the probe follows any change to the layout instead of using a fixed coordinate.
        AppListView *view = shown.list->view();
        const QRect rowRect = view->visualRect(view->model()->index(row, 0));
        const auto parts = SSHConfigRowDelegate::layout(shown.rows->item(row), rowRect);
        return harness.pixel(view->viewport(), parts.dot.center().toPoint());
    }
};

// Counts what the list asks of its delegate.
class CountingDelegate : public SSHConfigRowDelegate {
public:
    using SSHConfigRowDelegate::SSHConfigRowDelegate;

protected:
    // Counts each row painted before passing the call on, so the painting itself is unchanged.
    void paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const override
    {
        ++paints;
        SSHConfigRowDelegate::paintRow(painter, row, index);
    }
    // Counts each height query, which shows when the list lays rows out again.
    int rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++sizeHints;
        return SSHConfigRowDelegate::rowHeight(option, index);
    }

public:
    // mutable because the overridden methods are const.
    mutable int paints = 0;
    mutable int sizeHints = 0;
};

} // namespace

// Checks every appearance, status and selection combination against a colour built from the theme,
// so a change to a role colour moves the expectation with it.
TEST_F(SSHConfigEntryListTest, EachStatusPaintsItsDotSelectedOrNot)
{
    // opacity is the dot's alpha over the row. selectedWhite is the white alpha used on a selected
    // row in place of the status colour.
    struct Case {
        std::optional<Status> status;
        std::optional<ColorRole> color; // none: no dot
        qreal opacity; // the dot's, over the row
        qreal selectedWhite;
    };
    // The checking dot is fainter (0.95, and white at 0.72 when selected). A row with no status
    // expects the plain row colour, meaning no dot was drawn.
    const Case cases[] = {
        { Status::checking, ColorRole::pending, 0.95, 0.72 },
        { Status::reachable, ColorRole::success, 1, 0.95 },
        { Status::unreachable, ColorRole::danger, 1, 0.95 },
        { Status::error, ColorRole::warning, 1, 0.95 },
        { std::nullopt, std::nullopt, 0, 0 },
    };
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        harness.setAppearance(appearance);
        for (const Case &c : cases) {
            for (const bool selected : { false, true }) {
                SCOPED_TRACE(testing::Message() << "appearance " << int(appearance) << ", status "
                                                << (c.status ? int(*c.status) : -1) << ", selected " << selected);
                // A new fakes and model for each combination, so a status or selection never
                // carries over to the next case.
                test::FakeServices fakes;
                const SSHConfigEntry web = block("web", { { "HostName", "10.0.0.1" }, { "User", "deploy" } });
                const auto owned = test::modelOver(fakes, { web });
                AppModel &model = *owned;
                // The selection is set before the list is shown, so the row paints over accentFill
                // from its first paint.
                model.setSelectedConfigEntryID(selected ? std::optional(web.id()) : std::nullopt);
                if (c.status)
                    model.setConfigHostStatuses({ { web.id(), *c.status } });
                const Shown shown = showList(model);
                const Theme theme = Theme::of(shown.list);
                const QColor row = theme.color(selected ? ColorRole::accentFill : ColorRole::window);
                // When selected, the expected dot is white at selectedWhite, otherwise the status
                // role colour. Either one is then given the case's opacity and composited over the
                // row background.
                const QColor dot = !c.color ? row
                    : Theme::composite(Theme::withOpacity(selected ? Theme::withOpacity(Qt::white, c.selectedWhite)
                                                                   : theme.color(*c.color),
                                                          c.opacity),
                                       row);
                // Matched within a tolerance of 4, not exactly.
                EXPECT_TRUE(colorNear(dotPixel(shown, 0), dot, 4));
                // Also frees rows, which is parented to the list.
                delete shown.list;
            }
        }
    }
}

// The accessible text joins the alias with a status phrase. The display text stays the bare alias,
// so typing a name still matches the row.
TEST_F(SSHConfigEntryListTest, AScreenReaderHearsEachHostWithItsReachability)
{
    const SSHConfigEntry web = block("web", { { "HostName", "10.0.0.1" } });
    const SSHConfigEntry all = block("*", {}, 5);
    AppModel &model = loadedModel({ web, all });
    model.setConfigHostStatuses({ { web.id(), Status::unreachable } });
    SSHConfigEntryListModel rows(model);
    const auto spoken = [&](int row) { return rows.data(rows.index(row), Qt::AccessibleTextRole).toString(); };

    EXPECT_EQ(spoken(0), "web, Host is unreachable");
    // The "*" block gets no status, so only its alias is spoken.
    EXPECT_EQ(spoken(1), "*") << "a pattern is never checked";
    // A change of status must change the spoken text of the same row.
    model.setConfigHostStatuses({ { web.id(), Status::checking } });
    EXPECT_EQ(spoken(0), "web, Checking host reachability");
    EXPECT_EQ(rows.data(rows.index(0), Qt::DisplayRole).toString(), "web") << "typing a name still finds the row";
}

// The badge is capped by character count. A 17-character user is held to 92 pixels of text plus 16
// of padding, 108 in all, while a 16-character user of wide letters keeps its full width, which is
// larger.
TEST_F(SSHConfigEntryListTest, AUserOfMoreThanSixteenCharactersIsHeldTo92Pixels)
{
    const QRectF row(0, 0, 320, 40);
    const auto badgeWidth = [&](const QString &user) {
        return SSHConfigRowDelegate::layout(block("web", { { "User", user } }), row).badge->width();
    };
    EXPECT_DOUBLE_EQ(badgeWidth(QString(17, 'W')), 92 + 16);
    EXPECT_GT(badgeWidth(QString(16, 'W')), 92 + 16);
    // A block with no User line gets no badge.
    EXPECT_FALSE(SSHConfigRowDelegate::layout(block("web"), row).badge);
}

TEST_F(SSHConfigEntryListTest, ALongAliasWrapsAndItsRowGrows)
{
    const QRectF row(0, 0, 320, 40);
    const auto oneLine = SSHConfigRowDelegate::layout(block("web"), row);
    // A 20-character word, then a 60-character word, cannot fit one line in a 320-pixel row, so
    // the alias wraps and the row gets taller.
    const auto wrapped = SSHConfigRowDelegate::layout(block(QString(20, 'x') + " " + QString(60, 'y')), row);
    EXPECT_EQ(oneLine.hostLines, 1);
    EXPECT_GT(wrapped.hostLines, 1);
    EXPECT_GT(wrapped.height, oneLine.height);
}

// With 20000 rows, a repaint must touch only the visible rows. A status change must neither reset
// the model nor lay the rows out again, while a search does reset it once.
TEST_F(SSHConfigEntryListTest, TwentyThousandBlocksRepaintOnlyWhatShowsAndNeverReset)
{
    QList<SSHConfigEntry> entries;
    for (int i = 0; i < 20000; ++i) {
        // Names are zero-padded to five digits, e.g. 300 gives host-00300 with HostName 10.0.1.44.
        // This makes "host-1" match only host-10000 to host-19999.
        entries.append(block(QStringLiteral("host-%1").arg(i, 5, 10, QLatin1Char('0')),
                             { { "HostName", QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256) } }, i * 3 + 1));
    }
    AppModel &model = createModel({}, entries);
    const Shown shown = showList(model);
    CountingDelegate counting(model);
    shown.list->view()->setItemDelegate(&counting);
    QSignalSpy resets(shown.rows, &QAbstractItemModel::modelReset);
    // An upper bound on the rows on screen: rows taken as at least 20 pixels high, plus two partly
    // shown rows.
    const int visibleRows = shown.list->view()->viewport()->height() / 20 + 2;
    // Rows are laid out in batches after the list changed.
    const auto laidOut = [&] {
        // Layout is complete once the last row has a non-empty visual rect.
        const int last = shown.rows->rowCount() - 1;
        return WidgetHarness::waitUntil(
            [&] { return !shown.list->view()->visualRect(shown.rows->index(last)).isEmpty(); });
    };
    ASSERT_TRUE(laidOut());

    // repaint() paints at once, so the count reflects this single pass.
    shown.list->view()->viewport()->repaint();
    EXPECT_GT(counting.paints, 0);
    EXPECT_LE(counting.paints, visibleRows);

    // A run marks every host checking at once, then answers host by host.
    model.checkConfigHostReachability();
    // Waits until at least 8 checks are in flight, then answers the first 8 as reachable, and
    // clears the counters so only what the answers cause is counted.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return fakes.hostReachabilityChecker->calls.check.count() >= 8; }));
    counting.paints = 0;
    counting.sizeHints = 0;
    for (std::size_t i = 0; i < 8; ++i)
        fakes.hostReachabilityChecker->calls.check[i].gate.resolve(SSHHostReachabilityCheckResult::reachable());
    QApplication::processEvents();
    shown.list->view()->viewport()->repaint();
    EXPECT_EQ(model.configHostStatuses().value(entries.first().id()), Status::reachable);
    EXPECT_EQ(resets.size(), 0);
    // Fewer than 200 height queries shows that no batch was laid out again.
    EXPECT_LT(counting.sizeHints, 200) << "a status must not lay the rows out again, 200 a batch";
    EXPECT_LE(counting.paints, visibleRows);

    counting.paints = 0;
    // Paints are counted afresh after the search's layout, so only the following repaint counts.
    model.setConfigSearchText("host-1");
    ASSERT_TRUE(laidOut());
    counting.paints = 0;
    shown.list->view()->viewport()->repaint();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(shown.rows->rowCount(), model.displayedConfigEntries().size());
    EXPECT_LT(shown.rows->rowCount(), 20000);
    EXPECT_LE(counting.paints, visibleRows);
    // Detached so that the view does not keep a pointer to the stack delegate after it is
    // destroyed.
    shown.list->view()->setItemDelegate(nullptr);
}

// Checks that re-reading the same entries keeps the scroll position and the top row, that a user's
// scroll during layout is kept, and that a new search returns to the top.
TEST_F(SSHConfigEntryListTest, ANewSearchStartsAtTheTopAndTheSameListReadAgainKeepsItsPlace)
{
    QList<SSHConfigEntry> entries;
    for (int i = 0; i < 2000; ++i)
        entries.append(block(QStringLiteral("host-%1").arg(i, 4, 10, QLatin1Char('0')), {}, i * 2 + 1));
    AppModel &model = createModel({}, entries);
    const Shown shown = showList(model);
    AppListView *view = shown.list->view();
    QScrollBar *bar = view->verticalScrollBar();
    // The first row whose top shows, past any spacing between rows.
    const auto topRow = [&] {
        // Tries the first 8 pixels down the middle of the viewport, since spacing above a row can
        // leave y = 0 empty. Returns -1 when none of them hits a row.
        for (int y = 0; y < 8; ++y) {
            if (const QModelIndex index = view->indexAt(QPoint(view->viewport()->width() / 2, y)); index.isValid())
                return index.row();
        }
        return -1;
    };
    const auto laidOut = [&] {
        return WidgetHarness::waitUntil(
            [&] { return !view->visualRect(shown.rows->index(shown.rows->rowCount() - 1)).isEmpty(); });
    };
    ASSERT_TRUE(laidOut());
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    const int middleRow = topRow();
    // Past row 200, so the position lies beyond the first batch that gets laid out.
    ASSERT_GT(middleRow, 200) << "beyond the first batch";

    // As after an edit saved: one block changed, the list read again.
    entries[3] = test::withField(entries[3], { entries[3].id() + ":0", "HostName", "10.0.0.3", "hostname" });
    // Only entry 3's HostName differs. The new field's id is the entry id plus ":0".
    model.setConfigEntries(entries);
    ASSERT_TRUE(laidOut());
    EXPECT_EQ(bar->value(), middle);
    EXPECT_EQ(topRow(), middleRow);

    // The user scrolling while the rows are laid out keeps where they scrolled to.
    model.setConfigEntries(entries.mid(0, 1999));
    // The list shrinks by one, and the user scrolls one step before layout ends; the value they
    // scrolled to must survive the layout.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const int scrolled = bar->value();
    ASSERT_TRUE(laidOut());
    EXPECT_EQ(bar->value(), scrolled);

    bar->setValue(middle);
    // Set back to the middle first, so that a jump to 0 can only come from the new search.
    model.setConfigSearchText("host-1");
    ASSERT_TRUE(laidOut());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(topRow(), 0);
}

TEST_F(SSHConfigEntryListTest, ABlockAimedAtALoopbackListenerShowsAGreenDot)
{
    // One port stays listening. The other is bound and then closed, so connecting to it should be
    // refused.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    test::TempWorkspace workspace;
    // Three blocks: open points at the listener, shut at the closed port, and *.internal is a
    // pattern that is expected to get no status.
    workspace.write("config", QStringLiteral("Host open\n  HostName 127.0.0.1\n  Port %1\n\nHost shut\n  HostName 127.0.0.1\n"
                                             "  Port %2\n\nHost *.internal\n  User ops\n")
                                  .arg(listener.serverPort())
                                  .arg(closedPort)
                                  .toUtf8(),
                    0600);
    // Only storage and the reachability checker are real; every other dependency remains a fake.
    AppModelDependencies dependencies = fakes.dependencies();
    dependencies.configStorage = std::make_shared<SSHConfigStorage>();
    dependencies.hostReachabilityChecker = std::make_shared<SSHHostReachabilityChecker>();
    AppModel model({}, {}, std::nullopt, dependencies);
    test::settleBackgroundChecks();
    model.setSSHDirectoryPath(workspace.path());

    auto *view = harness.show(new SSHConfigView(model));
    view->resize(960, 660);
    // Waits until all three entries are loaded, the check run has ended and at least one status is
    // recorded.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] {
        return model.configEntries().size() == 3 && !model.isCheckingConfigHosts() && !model.configHostStatuses().isEmpty();
    }));
    const QList<SSHConfigEntry> &rows = model.configEntries();
    EXPECT_EQ(model.configHostStatuses().value(rows.at(0).id()), Status::reachable);
    EXPECT_EQ(model.configHostStatuses().value(rows.at(1).id()), Status::unreachable);
    EXPECT_FALSE(model.configHostStatuses().contains(rows.at(2).id()));

    // Cleared so the dot paints in the success colour, not the white used for a selected row.
    model.setSelectedConfigEntryID(std::nullopt);
    SSHConfigEntryList *list = view->sidebar()->list();
    AppListView *listView = list->view();
    const auto parts = SSHConfigRowDelegate::layout(rows.at(0), listView->visualRect(listView->model()->index(0, 0)));
    const QColor green = Theme::of(view).color(ColorRole::success);
    EXPECT_TRUE(colorNear(harness.pixel(listView->viewport(), parts.dot.center().toPoint()), green, 4));
}
