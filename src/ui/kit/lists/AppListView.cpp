/*
 * Wraps QListView so that the selection is driven from outside through showSelectedRow and user
 * picks are reported through rowChosen. Presses, arrow keys and Tab entry from above are the only
 * paths that emit. The overridden selectionCommand keeps pointer moves, releases and clicks in
 * gaps from touching the selection. Hover is tracked in two slots: the row under the pointer fades
 * in while the row it left fades out. The delegate reads both through hoverProgress and uses
 * indexAt, which excludes the spacing gap.
 */
#include "kit/lists/AppListView.h"

#include "kit/look/StateAnimation.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace velmora {

AppListView::AppListView(int rowSpacing, QWidget *parent)
    : QListView(parent)
    , rowSpacing_(rowSpacing)
{
    setFrameShape(QFrame::NoFrame);
    // With uniform sizes, only the first row's size hint is asked for, so every row must really
    // have the same height.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, mouseMoveEvent would arrive only while a button is held and hover would
    // never start.
    setMouseTracking(true);
    // Rows are drawn on the sidebar's own surface.
    viewport()->setAutoFillBackground(false);
}

AppListView::~AppListView() = default;

void AppListView::showSelectedRow(std::optional<int> row)
{
    QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return;
    // A missing, negative or out-of-range row clears the selection, so an id absent from the list
    // shows as nothing selected.
    if (!row || !model() || *row < 0 || *row >= model()->rowCount(rootIndex())) {
        selection->clear();
        return;
    }
    const QModelIndex index = model()->index(*row, modelColumn(), rootIndex());
    // A new current row scrolls into view by itself while auto-scroll is on.
    const bool autoScrolls = hasAutoScroll();
    // Auto-scroll is switched for the call to match the setting and then restored, so the view's
    // own setting is left as it was.
    setAutoScroll(scrollsToShownSelection_);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(autoScrolls);
    if (scrollsToShownSelection_)
        scrollTo(index);
}

std::optional<int> AppListView::shownSelectedRow() const
{
    if (!selectionModel())
        return std::nullopt;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return std::nullopt;
    // Single selection by rows leaves at most the one index of modelColumn, so the first is the
    // row.
    return rows.first().row();
}

void AppListView::enterFromAbove()
{
    if (!isVisible() || !model() || model()->rowCount(rootIndex()) == 0)
        return;
    // This marks the focus as keyboard-moved, so showsFocusRing draws the ring even though
    // setFocus is called from code.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    setFocus(Qt::TabFocusReason);
    if (const std::optional<int> selected = shownSelectedRow()) {
        // An existing selection only becomes the keyboard's current row, with NoUpdate, and
        // nothing is reported because the pick is unchanged.
        selectionModel()->setCurrentIndex(model()->index(*selected, modelColumn(), rootIndex()),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    // This goes through selectionCommand and selects row 0, which is then reported like a user
    // pick.
    setCurrentIndex(model()->index(0, modelColumn(), rootIndex()));
    emit rowChosen(0);
}

qreal AppListView::hoverProgress(const QModelIndex &index) const
{
    if (hovered_.animation && hovered_.index == index)
        return hovered_.animation->progress();
    // The fading row answers only when it is not also the hovered one, because the hovered slot is
    // checked first.
    if (leaving_.animation && leaving_.index == index)
        return leaving_.animation->progress();
    return 0;
}

QModelIndex AppListView::indexAt(const QPoint &point) const
{
    const QModelIndex index = QListView::indexAt(point);
    // A point in the spacing under a row counts as no row. With a 40-pixel item and spacing 4, y =
    // 36 to 39 are rejected.
    if (!index.isValid() || point.y() > visualRect(index).bottom() - rowSpacing_)
        return {};
    return index;
}

QItemSelectionModel::SelectionFlags AppListView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    // The press chose the row already; nothing else a pointer does selects or deselects.
    if (event && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void AppListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Other buttons are swallowed, so right or middle clicks never select anything.
        event->accept();
        return;
    }
    // The row is found before the base handler runs, and the row is reported even when it was
    // already selected.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
    if (index.isValid())
        emit rowChosen(index.row());
}

void AppListView::mouseMoveEvent(QMouseEvent *event)
{
    // Hover follows the pointer even while a button is held, but the base handler does not.
    setHoveredIndex(indexAt(event->position().toPoint()));
    // A drag would move the current row away from the selected one.
    if (event->buttons() == Qt::NoButton)
        QListView::mouseMoveEvent(event);
}

void AppListView::keyPressEvent(QKeyEvent *event)
{
    // This is kept persistent so the comparison still holds if the base handler's key handling
    // changes the model under it.
    const QPersistentModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    // Keys that leave the current row in place, such as Up on the first row, report nothing.
    if (after.isValid() && after != before)
        emit rowChosen(after.row());
}

bool AppListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHoveredIndex({});
    return QListView::viewportEvent(event);
}

void AppListView::setHoveredIndex(const QModelIndex &index)
{
    // Moving within the same row restarts nothing. An invalid index with no hover falls through
    // and only repaints.
    if (hovered_.index.isValid() && hovered_.index == index)
        return;
    if (hovered_.animation) {
        // The old hovered row replaces whatever was fading before, so at most one row fades out at
        // a time.
        leaving_ = std::move(hovered_);
        leaving_.animation->setOn(false);
    }
    hovered_ = {};
    if (index.isValid()) {
        hovered_.index = index;
        hovered_.animation = std::make_unique<StateAnimation>(viewport());
        hovered_.animation->setOn(true);
    }
    // Each change needs a repaint, because the delegate reads the progress only when painting.
    viewport()->update();
}

} // namespace velmora
