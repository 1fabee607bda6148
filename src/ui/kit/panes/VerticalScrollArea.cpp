/*
 * Wraps a column in a frameless scroll area with no horizontal bar and reports the column's widths
 * plus a scroll bar's as its own, so the pane around it is never narrower than the column. An
 * event filter on the column makes the area recompute those hints when the column's layout
 * changes.
 */
#include "kit/panes/VerticalScrollArea.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>

namespace velmora {

VerticalScrollArea::VerticalScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The column is resized to the viewport's width; with the horizontal bar off, nothing wider
    // could be scrolled to.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
}

int VerticalScrollArea::scrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

QSize VerticalScrollArea::sizeHint() const
{
    const QSize area = QScrollArea::sizeHint();
    // Width from the column, height from QScrollArea: the column scrolls, so its full height is
    // never asked for.
    return widget() ? QSize(widget()->sizeHint().width() + scrollBarWidth(), area.height()) : area;
}

QSize VerticalScrollArea::minimumSizeHint() const
{
    const QSize area = QScrollArea::minimumSizeHint();
    return widget() ? QSize(widget()->minimumSizeHint().width() + scrollBarWidth(), area.height()) : area;
}

// QScrollArea filters its own widget's events; a LayoutRequest there means the column's hints
// changed.
bool VerticalScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The column's own sizes changed: so did the pane's.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    // Passing every event on keeps QScrollArea's own handling of the column's resizes.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace velmora
