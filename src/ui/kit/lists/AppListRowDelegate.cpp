/*
 * Paints one AppListView row in fixed layers: a rounded background coloured by selection and hover
 * progress, a focus ring on the keyboard's current row, and then the subclass's paintRow, clipped
 * to the row. Geometry, spacing, hover and theme come from the owning AppListView when
 * option.widget is one. Otherwise the helpers fall back to no spacing, no hover and a theme built
 * from the option's palette. Static badge helpers let subclasses size and draw capsules with the
 * same font and padding.
 */
#include "kit/lists/AppListRowDelegate.h"

#include "kit/lists/AppListView.h"
#include "kit/look/FocusRing.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"

#include <QPainter>

namespace velmora {

namespace {

const AppListView *listViewOf(const QStyleOptionViewItem &option)
{
    // Null when the delegate draws for any other widget, which every caller below checks.
    return qobject_cast<const AppListView *>(option.widget);
}

} // namespace

QFont AppListRowDelegate::badgeFont()
{
    QFont font = fontFor(FontRole::caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

// One caption line plus 4 pixels above and below, so the height is the same for every badge text.
qreal AppListRowDelegate::badgeHeight() { return QFontMetricsF(badgeFont()).height() + 2 * badgeVerticalPadding; }

qreal AppListRowDelegate::badgeWidth(const QString &text)
{
    // For example, text 30 pixels wide gives a badge of 30 + 2 × 8 = 46.
    return QFontMetricsF(badgeFont()).horizontalAdvance(text) + 2 * badgeHorizontalPadding;
}

void AppListRowDelegate::paintBadge(QPainter &painter, const QRectF &badge, const QString &text,
                                    const AppListRowState &row, Qt::TextElideMode elide)
{
    const Theme &theme = row.theme;
    // On a selected row, the accent background would swallow the usual badge colours, so
    // translucent selected-text colours are used instead.
    RoundedShape::capsule(badge).fill(painter, row.isSelected ? theme.color(ColorRole::selectedText, 0.16)
                                                              : theme.color(ColorRole::badgeFill));
    const QRectF textRect = badge.adjusted(badgeHorizontalPadding, 0, -badgeHorizontalPadding, 0);
    const QFont font = badgeFont();
    painter.setFont(font);
    painter.setPen(row.isSelected ? theme.color(ColorRole::selectedText, 0.9) : theme.color(ColorRole::badgeText));
    // Half a pixel of slack: a badge made as wide as its text must not cut it for rounding.
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text, elide, textRect.width() + 0.5));
}

QColor AppListRowDelegate::backgroundColor(const Theme &theme, bool isSelected, qreal hoverProgress)
{
    if (isSelected)
        return theme.color(ColorRole::accentFill);
    // The hover fades in from opacity 0 to 0.14. At progress 0.5 the fill is accentFill at 0.07.
    return theme.color(ColorRole::accentFill, hoverOpacity * hoverProgress);
}

QRectF AppListRowDelegate::rowRect(const QStyleOptionViewItem &option)
{
    const AppListView *view = listViewOf(option);
    // The view's spacing is cut off the bottom. For example, a 40-pixel item with spacing 4 gives
    // a 36-pixel row, and the gap stays unpainted.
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
    // The painter is shared with the view, so the antialiasing and clip set below are undone by
    // restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const RoundedShape shape(row.rect, cornerRadius);
    shape.fill(*painter, backgroundColor(row.theme, row.isSelected, row.hoverProgress));
    // The keyboard's row: where the arrow keys move on from.
    const AppListView *view = listViewOf(option);
    // Only while the list holds the focus and the keyboard moved it there, and only on the current
    // index, which can differ from the selected row.
    if (view && showsFocusRing(view) && view->currentIndex() == index)
        paintFocusRing(*painter, shape, row.theme, row.isSelected);
    // Clipping comes after the ring, so the subclass's content cannot spill into the gap below the
    // row.
    painter->setClipRect(row.rect);
    paintRow(*painter, row, index);
    painter->restore();
}

QSize AppListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppListView *view = listViewOf(option);
    // The spacing is added back to the item, mirroring rowRect. For example, a row height of 36
    // with spacing 4 asks for 40.
    return { option.rect.width(), rowHeight(option, index) + (view ? view->rowSpacing() : 0) };
}

} // namespace velmora
