#pragma once

#include "kit/look/Theme.h"

#include <QRectF>
#include <QStyledItemDelegate>

namespace velmora {

// How one row of an AppListView is to be drawn.
struct AppListRowState {
    QRectF rect; // the row's rounded rectangle, without the gap below it
    bool isSelected = false;
    qreal hoverProgress = 0; // 0 not hovered, 1 hovered
    Theme theme;
};

// Draws the rows of an AppListView: the row background (the accent colour when selected, the
// accent at 0.14 while hovered, clipped to a rectangle with 8-pixel corners), then what a
// subclass paints on it. Holds no state: every row is drawn from its index.
class AppListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 8;
    static constexpr qreal hoverOpacity = 0.14;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    // The row's height and the list's spacing below it.
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const final;

    // The grey capsule at a row's end that carries a short text (a key type, a user).
    static constexpr qreal badgeHorizontalPadding = 8;
    static constexpr qreal badgeVerticalPadding = 4;
    [[nodiscard]] static QFont badgeFont();
    [[nodiscard]] static qreal badgeHeight();
    // Wide enough for the whole text.
    [[nodiscard]] static qreal badgeWidth(const QString &text);
    // The text is centred and cut with `elide` where the badge is narrower than it.
    static void paintBadge(QPainter &painter, const QRectF &badge, const QString &text, const AppListRowState &row,
                           Qt::TextElideMode elide = Qt::ElideRight);

    // The colour behind a row.
    [[nodiscard]] static QColor backgroundColor(const Theme &theme, bool isSelected, qreal hoverProgress);
    // The row's own rectangle within the item rectangle the view gives it.
    [[nodiscard]] static QRectF rowRect(const QStyleOptionViewItem &option);
    [[nodiscard]] static AppListRowState rowState(const QStyleOptionViewItem &option, const QModelIndex &index);

protected:
    // The height of a row, without the spacing below it. In a list of uniform item sizes only the
    // first row is asked.
    [[nodiscard]] virtual int rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const = 0;
    // Paints the row's content over its background.
    virtual void paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const = 0;
};

} // namespace velmora
