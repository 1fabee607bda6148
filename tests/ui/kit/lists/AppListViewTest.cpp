/*
 * Tests AppListView with a fixed-height delegate, an IdentifiedListModel of rows keyed by id, and
 * a Selection object that counts its writes, all joined by bindListSelection. Each test builds a
 * List fixture, acts through clicks, keys, model resets or direct selection writes, and then
 * compares the selected id, the view's shownSelectedRow and the write count. Row geometry follows
 * from rowHeight and spacing: row n starts at n times 38, and its rect covers the row plus the gap
 * below. The checks separate actions that write the selection (clicks on rows and arrow keys) from
 * those that only update what is shown (resets and model-side changes).
 */
#include "kit/lists/AppListRowDelegate.h"
#include "kit/lists/AppListView.h"
#include "kit/lists/ListSelection.h"

#include "WidgetHarness.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Row {
    QString id;
};

constexpr int rowHeight = 30;
constexpr int spacing = 8;

// Gives every row the same height, and its paintRow draws nothing, so any fill the pixel test sees
// is drawn outside paintRow.
class PlainRowDelegate : public AppListRowDelegate {
public:
    using AppListRowDelegate::AppListRowDelegate;

protected:
    // The :: reaches the file-scope constant, which the method's own name hides.
    int rowHeight(const QStyleOptionViewItem &, const QModelIndex &) const override { return ::rowHeight; }
    void paintRow(QPainter &, const AppListRowState &, const QModelIndex &) const override {}
};

} // namespace

// Stands for the application model's selected id.
class Selection : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] const std::optional<QString> &selectedID() const { return id_; }
    // Counts every call, even one that changes nothing, so a test can tell a redundant write from
    // no write; the signal fires only on a real change.
    void setSelectedID(std::optional<QString> id)
    {
        ++writes;
        if (id == id_)
            return;
        id_ = std::move(id);
        emit selectedIDChanged();
    }

    int writes = 0;

signals:
    void selectedIDChanged();

private:
    std::optional<QString> id_;
};

namespace {

QList<Row> rowsNamed(const QStringList &ids)
{
    QList<Row> rows;
    for (const QString &id : ids)
        rows.append({ id });
    return rows;
}

struct List {
    WidgetHarness harness;
    // Keys each row by its id, the same string that Selection stores as the selected id.
    IdentifiedListModel<Row> rows { [](const Row &row) { return row.id; } };
    Selection selection;
    AppListView *view = nullptr;

    explicit List(const QStringList &ids = { "a", "b", "c", "d" })
    {
        rows.setItems(rowsNamed(ids));
        view = new AppListView(spacing);
        view->setItemDelegate(new PlainRowDelegate(view));
        view->setModel(&rows);
        view->setFixedSize(240, 200);
        bindListSelection(view, &rows, &selection, &Selection::selectedID, &Selection::selectedIDChanged,
                          &Selection::setSelectedID);
        harness.show(view);
        // Zeroes the counter after binding and showing, so each test counts only the writes its
        // own actions cause.
        selection.writes = 0;
    }

    QWidget *viewport() const { return view->viewport(); }
    // A point inside the row, or inside the gap below it.
    QPoint inRow(int row) const { return { 100, row * (rowHeight + spacing) + rowHeight / 2 }; }
    // For row 1, inRow gives y = 38 + 15 = 53 and inGapBelow gives y = 38 + 30 + 4 = 72.
    QPoint inGapBelow(int row) const { return { 100, row * (rowHeight + spacing) + rowHeight + spacing / 2 }; }
    void clickRow(int row) { harness.click(viewport(), inRow(row)); }
};

} // namespace

TEST(AppListView, AClickOnARowSelectsItAndAClickOnTheSelectedRowWritesNothing)
{
    List list;
    list.clickRow(1);
    EXPECT_EQ(list.selection.selectedID(), QStringLiteral("b"));
    EXPECT_EQ(list.view->shownSelectedRow(), 1);
    // One click on an unselected row makes exactly one write.
    EXPECT_EQ(list.selection.writes, 1);

    list.clickRow(1);
    EXPECT_EQ(list.view->shownSelectedRow(), 1);
    EXPECT_EQ(list.selection.writes, 1) << "the selected row clicked again is not written again";
}

TEST(AppListView, ClicksBesideTheRowsAndOtherButtonsChangeNothing)
{
    List list({ "a", "b" });
    list.selection.setSelectedID(QStringLiteral("a"));
    list.selection.writes = 0;

    list.harness.click(list.viewport(), list.inGapBelow(1));
    // With two rows, row 3's point lies below the last row, where no index is hit.
    list.harness.click(list.viewport(), list.inRow(3)); // below the last row
    // A right click on a row must not select it; it is sent to the window handle at the row's
    // point mapped from the viewport.
    QTest::mouseClick(list.view->window()->windowHandle(), Qt::RightButton, {},
                      list.viewport()->mapTo(list.view->window(), list.inRow(1)));
    QApplication::processEvents();

    EXPECT_EQ(list.selection.writes, 0);
    // Row 0 stays shown from the model write made before the counter was zeroed.
    EXPECT_EQ(list.view->shownSelectedRow(), 0);
}

TEST(AppListView, ArrowKeysMoveTheSelectionThroughTheModel)
{
    List list;
    list.clickRow(1);
    list.harness.key(Qt::Key_Down);
    EXPECT_EQ(list.selection.selectedID(), QStringLiteral("c"));
    list.harness.key(Qt::Key_Up);
    list.harness.key(Qt::Key_Up);
    EXPECT_EQ(list.selection.selectedID(), QStringLiteral("a"));
    EXPECT_EQ(list.view->shownSelectedRow(), 0);
}

TEST(AppListView, AResetShowsTheModelsSelectionWithoutWritingIt)
{
    List list;
    list.clickRow(2);
    list.selection.writes = 0;

    list.rows.setItems(rowsNamed({ "a", "b" })); // the selected "c" is filtered out
    // The model keeps "c" while no row shows it, so the view can show it again once a reset brings
    // it back.
    EXPECT_EQ(list.view->shownSelectedRow(), std::nullopt);
    EXPECT_EQ(list.selection.selectedID(), QStringLiteral("c"));

    list.rows.setItems(rowsNamed({ "d", "c", "b" }));
    // "c" sits at index 1 in the new order, and the reset made no write.
    EXPECT_EQ(list.view->shownSelectedRow(), 1);
    EXPECT_EQ(list.selection.writes, 0);

    list.selection.setSelectedID(QStringLiteral("d"));
    EXPECT_EQ(list.view->shownSelectedRow(), 0);
    list.selection.setSelectedID(std::nullopt);
    EXPECT_EQ(list.view->shownSelectedRow(), std::nullopt);
}

TEST(AppListView, AListMayLeaveItsScrollPositionAloneWhenTheModelSelects)
{
    QStringList ids;
    for (int i = 0; i < 40; ++i)
        ids.append(QString::number(i));
    // Runs the same steps with and without scrolling to a selection the model makes. Row 30 starts
    // at y 1140, far below the 200-pixel viewport, so it is visible only if the view scrolled.
    for (const bool scrolls : { true, false }) {
        List list(ids);
        list.view->setScrollsToShownSelection(scrolls);
        list.selection.setSelectedID(QStringLiteral("30"));
        EXPECT_EQ(list.view->shownSelectedRow(), 30);
        EXPECT_EQ(list.viewport()->rect().contains(list.view->visualRect(list.rows.index(30)).center()), scrolls);

        list.view->scrollToTop();
        list.clickRow(0);
        // Row 10 starts at y 380, below the viewport, so in both passes the key presses themselves
        // must scroll.
        for (int i = 0; i < 10; ++i)
            list.harness.key(Qt::Key_Down);
        EXPECT_EQ(list.selection.selectedID(), QStringLiteral("10"));
        EXPECT_TRUE(list.viewport()->rect().contains(list.view->visualRect(list.rows.index(10)).center()))
            << "the user's keys always bring their row into view";
    }
}

TEST(AppListView, RowsShareOneHeightWithTheSpacingBetweenThem)
{
    List list;
    for (int row = 0; row < 4; ++row) {
        const QRect rect = list.view->visualRect(list.rows.index(row));
        // For example, row 2 starts at 76 and is 38 tall, covering the row and the gap below it.
        EXPECT_EQ(rect.top(), row * (rowHeight + spacing));
        EXPECT_EQ(rect.height(), rowHeight + spacing);
        EXPECT_EQ(rect.left(), 0);
        EXPECT_EQ(rect.width(), list.viewport()->width());
    }
}

TEST(AppListView, SelectedAndHoveredRowsArePaintedOnTheAccent)
{
    // Each appearance gets a fresh List, so hover and selection never carry over between passes.
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        List list;
        list.harness.setAppearance(appearance);
        list.selection.setSelectedID(QStringLiteral("a"));
        // Row 0 is selected, row 2 hovered and row 1 plain, giving three fills to compare.
        list.harness.hover(list.viewport(), list.inRow(2));

        const Theme theme = Theme::of(list.view);
        const QColor window = theme.color(ColorRole::window);
        const QColor accent = theme.color(ColorRole::accent);
        EXPECT_TRUE(colorNear(list.harness.pixel(list.viewport(), list.inRow(0)), accent));
        // Hover is the accent at 14 percent opacity composited over the window colour.
        EXPECT_TRUE(colorNear(list.harness.pixel(list.viewport(), list.inRow(2)),
                              Theme::composite(Theme::withOpacity(accent, 0.14), window)));
        EXPECT_TRUE(colorNear(list.harness.pixel(list.viewport(), list.inRow(1)), window));
        // The gap between rows is never filled, even below the selected row.
        EXPECT_TRUE(colorNear(list.harness.pixel(list.viewport(), list.inGapBelow(0)), window));
        // The rounded corner is not filled.
        EXPECT_TRUE(colorNear(list.harness.pixel(list.viewport(), { 0, 0 }), window));

        list.harness.leave();
        // Once the pointer leaves, the hover fill is gone.
        EXPECT_TRUE(colorNear(list.harness.pixel(list.viewport(), list.inRow(2)), window));
    }
}

#include "AppListViewTest.moc"
