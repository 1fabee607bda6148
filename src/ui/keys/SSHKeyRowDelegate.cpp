/*
 * Lays out and paints each row of the key list and answers tool-tip requests over it. The static
 * layout() computes all row geometry, and both paintRow and helpEvent call it with a row
 * rectangle, the key and its agent flag. Items are read through SSHKeyListModel's item and agent
 * roles. Badges are placed right to left from the trailing edge, and the text takes whatever width
 * is left between the icon and the leftmost badge.
 */
#include "SSHKeyRowDelegate.h"

#include "SSHKeyListModel.h"
#include "keys/KeyTypes.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace velmora {

namespace {

// The icon box in the layout; the symbol itself is drawn at iconSize inside it.
constexpr qreal iconWidth = 24;
constexpr qreal iconHeight = 18;
constexpr int iconSize = 14;
// The agent badge is laid out as padding, dot, gap, the "Agent" title, then padding.
constexpr qreal agentBadgeHorizontalPadding = 7;
constexpr qreal agentDotSize = 5;
constexpr qreal agentDotSpacing = 4;

const QString agentTitle = QStringLiteral("Agent");
const QString agentHelp = QStringLiteral("Loaded in ssh-agent");

QFont nameFont() { return fontFor(FontRole::headline); }
QFont commentFont() { return fontFor(FontRole::caption); }

SSHKeyItem keyAt(const QModelIndex &index) { return index.data(SSHKeyListModel::itemRole).value<SSHKeyItem>(); }
bool isLoadedInAgentAt(const QModelIndex &index) { return index.data(SSHKeyListModel::isLoadedInAgentRole).toBool(); }

QRectF centredVertically(const QRectF &content, qreal left, qreal width, qreal height)
{
    // Returns a rect at the given left edge and size whose centre sits on the content's vertical
    // centre.
    return { left, content.center().y() - height / 2, width, height };
}

} // namespace

SSHKeyRowDelegate::Layout SSHKeyRowDelegate::layout(const QRectF &row, const SSHKeyItem &key, bool isLoadedInAgent)
{
    // Example: a 300×50 row at the origin gives content (10, 8, 280, 34), centred at y 25, and an
    // icon rect of (10, 16, 24, 18).
    const QRectF content = row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const qreal height = badgeHeight();

    Layout parts;
    parts.icon = centredVertically(content, content.left(), iconWidth, iconHeight);

    const qreal typeWidth = badgeWidth(key.type);
    // The type badge is flush with the content's right edge; in the example, a 60-wide badge
    // starts at x 230.
    parts.typeBadge = centredVertically(content, content.right() - typeWidth, typeWidth, height);
    qreal trailing = parts.typeBadge.left();
    if (isLoadedInAgent) {
        // With a 30-wide title this is 5 + 4 + 30 + 14 = 53, which places the badge at 230 − 10 −
        // 53 = 167.
        const qreal agentWidth = agentDotSize + agentDotSpacing + QFontMetricsF(badgeFont()).horizontalAdvance(agentTitle)
                                 + 2 * agentBadgeHorizontalPadding;
        parts.agentBadge = centredVertically(content, trailing - spacing - agentWidth, agentWidth, height);
        trailing = parts.agentBadge.left();
    }

    const qreal textLeft = parts.icon.right() + spacing;
    // Text runs from 44 (icon right at 34, plus spacing) to the leftmost badge minus spacing,
    // giving 167 − 10 − 44 = 113 in the example. The width is clamped at zero, so a crowded row
    // never gets a negative width.
    const qreal textWidth = std::max(0.0, trailing - spacing - textLeft);
    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    const qreal commentHeight = QFontMetricsF(commentFont()).height();
    // Name and comment are stacked as one block, textSpacing apart, centred on the content.
    const qreal top = content.center().y() - (nameHeight + textSpacing + commentHeight) / 2;
    parts.name = { textLeft, top, textWidth, nameHeight };
    parts.comment = { textLeft, top + nameHeight + textSpacing, textWidth, commentHeight };
    return parts;
}

int SSHKeyRowDelegate::rowHeight(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const qreal text = QFontMetricsF(nameFont()).height() + textSpacing + QFontMetricsF(commentFont()).height();
    // The height is the taller of the text block and the icon, plus both vertical paddings. A
    // 17-high name and a 14-high comment give ceil(17 + 3 + 14) + 16 = 50. It ignores the index,
    // so every row is the same height.
    return int(std::ceil(std::max(text, iconHeight))) + 2 * verticalPadding;
}

void SSHKeyRowDelegate::paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const
{
    const SSHKeyItem key = keyAt(index);
    const bool isLoadedInAgent = isLoadedInAgentAt(index);
    const Layout parts = layout(row.rect, key, isLoadedInAgent);
    const Theme &theme = row.theme;
    const bool selected = row.isSelected;
    // Selected rows draw in the selected-text colour at the given opacity instead of the theme's
    // usual roles.
    const auto onSelection = [&](qreal opacity) { return theme.color(ColorRole::selectedText, opacity); };

    Symbol::paint(painter, parts.icon, key.isPassphraseProtected ? QStringLiteral("lock.fill") : QStringLiteral("key.fill"),
                  iconSize, selected ? onSelection(1) : theme.color(ColorRole::accent));

    const auto drawLine = [&](const QRectF &rect, const QFont &font, const QString &text, const QColor &color) {
        painter.setFont(font);
        painter.setPen(color);
        // Newlines are replaced with spaces on a copy of the text before eliding, so a multi-line
        // comment still shows on one line that ends in "…".
        const QString line = QFontMetricsF(font).elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                            Qt::ElideRight, rect.width());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    };
    drawLine(parts.name, nameFont(), key.name, selected ? onSelection(1) : theme.color(ColorRole::primary));
    drawLine(parts.comment, commentFont(), key.comment, selected ? onSelection(0.82) : theme.color(ColorRole::secondary));

    // The badge font is set once for both badges; paintBadge draws the type badge last.
    painter.setFont(badgeFont());
    if (isLoadedInAgent) {
        const QColor tint = selected ? onSelection(1) : theme.color(ColorRole::success);
        RoundedShape::capsule(parts.agentBadge)
            .fill(painter, selected ? onSelection(0.2) : theme.color(ColorRole::success, 0.14));
        const QRectF inner = parts.agentBadge.adjusted(agentBadgeHorizontalPadding, 0, -agentBadgeHorizontalPadding, 0);
        // The dot is the first thing inside the padded badge and is centred vertically.
        const QRectF dot(inner.left(), inner.center().y() - agentDotSize / 2, agentDotSize, agentDotSize);
        // No pen is set for the dot, so it is a plain filled circle; the pen goes back to the tint
        // for the title.
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(dot);
        painter.setPen(tint);
        painter.drawText(inner.adjusted(agentDotSize + agentDotSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         agentTitle);
    }
    paintBadge(painter, parts.typeBadge, key.type, row);
}

bool SSHKeyRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Only tool-tips on valid indexes are handled here; every other event goes to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return AppListRowDelegate::helpEvent(event, view, option, index);
    // The layout is rebuilt for the hovered row to find where its agent badge sits, if it has one.
    const Layout parts = layout(rowRect(option), keyAt(index), isLoadedInAgentAt(index));
    if (!parts.agentBadge.isEmpty() && parts.agentBadge.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), agentHelp, view->viewport(), parts.agentBadge.toAlignedRect());
        return true;
    }
    // Outside the badge, any shown tip is hidden and true is returned, so the base class adds no
    // tip of its own.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace velmora
