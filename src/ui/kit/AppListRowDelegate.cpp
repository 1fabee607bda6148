/*
 * Paints each list row as a rounded accent-coloured shape and then lets the subclass's paintRow
 * draw the content on top. The shape's rect is the item rect with the view's row spacing trimmed
 * off the bottom. It is fully filled when selected and faded in by hover progress otherwise.
 * sizeHint adds that spacing back to rowHeight, so the gap always lies below the painted area.
 * Spacing and hover come from the AppListView that the option's widget is; with any other widget
 * they are zero and the theme comes from the palette.
 */
#include "AppListRowDelegate.h"

#include "kit/AppListView.h"
#include "kit/RoundedShape.h"

#include <QPainter>

namespace velmora {

namespace {

const AppListView *listViewOf(const QStyleOptionViewItem &option)
{
    return qobject_cast<const AppListView *>(option.widget);
}

} // namespace

QColor AppListRowDelegate::backgroundColor(const Theme &theme, bool isSelected, qreal hoverProgress)
{
    if (isSelected)
        return theme.color(ColorRole::accent);
    // An unselected row's fill strength grows with hoverProgress: none at 0, and hoverOpacity when
    // fully hovered.
    return theme.color(ColorRole::accent, hoverOpacity * hoverProgress);
}

QRectF AppListRowDelegate::rowRect(const QStyleOptionViewItem &option)
{
    const AppListView *view = listViewOf(option);
    // A 40-pixel item with spacing 4 paints 36 pixels and leaves a 4-pixel gap under it.
    return QRectF(option.rect).adjusted(0, 0, 0, view ? -view->rowSpacing() : 0);
}

AppListRowState AppListRowDelegate::rowState(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const AppListView *view = listViewOf(option);
    return { rowRect(option), option.state.testFlag(QStyle::State_Selected), view ? view->hoverProgress(index) : 0.0,
             view ? Theme::of(view) : Theme(option.palette) };
}

void AppListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppListRowState row = rowState(option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    RoundedShape(row.rect, cornerRadius).fill(*painter, backgroundColor(row.theme, row.isSelected, row.hoverProgress));
    // The clip keeps paintRow out of the spacing gap and inside the row's rect.
    painter->setClipRect(row.rect);
    paintRow(*painter, row, index);
    painter->restore();
}

QSize AppListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppListView *view = listViewOf(option);
    // The spacing is added here so that rowRect can take it off again when painting.
    return { option.rect.width(), rowHeight(option, index) + (view ? view->rowSpacing() : 0) };
}

} // namespace velmora
