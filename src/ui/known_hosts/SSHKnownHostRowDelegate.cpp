/*
 * Paints one row of the known hosts list from the entry stored under the list model's item role.
 * layout splits the padded row into an icon at the left and a key-type badge at the right, capped
 * at a share of the width, with two text lines stacked and centred between them. rowHeight uses
 * the same fonts and spacing, so the painted parts fit the row.
 */
#include "SSHKnownHostRowDelegate.h"

#include "SSHKnownHostEntryListModel.h"
#include "kit/text/ElidedLabel.h"
#include "kit/look/FontRole.h"
#include "kit/look/Symbol.h"

#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

constexpr qreal iconWidth = 24;
constexpr qreal iconHeight = 18;
constexpr int iconSize = 14;
// A certificate's key type is long; the host stays readable beside it.
constexpr qreal badgeMaximumShare = 0.4;

QFont hostFont() { return fontFor(FontRole::headline); }
QFont fingerprintFont() { return monospacedFontFor(FontRole::caption); }

// Places a box of the given size at `left`, with its middle on the content's horizontal centre
// line.
QRectF centredVertically(const QRectF &content, qreal left, qreal width, qreal height)
{
    return { left, content.center().y() - height / 2, width, height };
}

} // namespace

SSHKnownHostRowDelegate::Layout SSHKnownHostRowDelegate::layout(const QRectF &row, const QString &displayKeyType)
{
    const QRectF content = row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);

    Layout parts;
    parts.icon = centredVertically(content, content.left(), iconWidth, iconHeight);
    // For example, a badge 120 wide in content 250 wide is cut to 100 (0.4 × 250), and the badge
    // then ends at the content's right edge.
    const qreal typeWidth = std::min(badgeWidth(displayKeyType), content.width() * badgeMaximumShare);
    parts.typeBadge = centredVertically(content, content.right() - typeWidth, typeWidth, badgeHeight());

    const qreal textLeft = parts.icon.right() + spacing;
    // Clamped at zero so that a very narrow row gives empty text boxes instead of negative widths.
    const qreal textWidth = std::max(0.0, parts.typeBadge.left() - spacing - textLeft);
    const qreal hostHeight = QFontMetricsF(hostFont()).height();
    const qreal fingerprintHeight = QFontMetricsF(fingerprintFont()).height();
    // The host and fingerprint lines, with textSpacing between them, form one block centred on the
    // content's middle.
    const qreal top = content.center().y() - (hostHeight + textSpacing + fingerprintHeight) / 2;
    parts.host = { textLeft, top, textWidth, hostHeight };
    parts.fingerprint = { textLeft, top + hostHeight + textSpacing, textWidth, fingerprintHeight };
    return parts;
}

QString SSHKnownHostRowDelegate::symbolFor(const SSHKnownHostEntry &entry)
{
    return entry.isHashed() ? QStringLiteral("number.shield") : QStringLiteral("checkmark.shield");
}

int SSHKnownHostRowDelegate::rowHeight(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const qreal text = QFontMetricsF(hostFont()).height() + textSpacing + QFontMetricsF(fingerprintFont()).height();
    // The taller of the icon and the two text lines, rounded up, plus padding above and below;
    // every row gets this height whatever its entry.
    return int(std::ceil(std::max(text, iconHeight))) + 2 * verticalPadding;
}

void SSHKnownHostRowDelegate::paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const
{
    const auto entry = index.data(SSHKnownHostEntryListModel::itemRole).value<SSHKnownHostEntry>();
    const QString keyType = entry.displayKeyType();
    const Layout parts = layout(row.rect, keyType);
    const Theme &theme = row.theme;
    const bool selected = row.isSelected;
    const auto onSelection = [&](qreal opacity) { return theme.color(ColorRole::selectedText, opacity); };

    Symbol::paint(painter, parts.icon, symbolFor(entry), iconSize, selected ? onSelection(1) : theme.color(ColorRole::accent));

    const auto drawLine = [&](const QRectF &rect, const QFont &font, const QString &text, Qt::TextElideMode elide,
                              const QColor &color) {
        painter.setFont(font);
        painter.setPen(color);
        // Breaks in the text are folded onto one line before eliding, so the width is measured on
        // the text that is drawn.
        const QString line = QFontMetricsF(font).elidedText(ElidedLabel::singleLine(text), elide, rect.width());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    };
    drawLine(parts.host, hostFont(), entry.displayHost(), Qt::ElideRight,
             selected ? onSelection(1) : theme.color(ColorRole::primary));
    drawLine(parts.fingerprint, fingerprintFont(), entry.fingerprint(), Qt::ElideMiddle,
             selected ? onSelection(0.82) : theme.color(ColorRole::secondary));

    paintBadge(painter, parts.typeBadge, keyType, row);
}

} // namespace velmora
