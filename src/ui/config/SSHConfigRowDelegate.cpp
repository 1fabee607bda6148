/*
 * Computes and paints one row of the SSH host list, and shows a tool-tip over its status dot. The
 * static layout function is the one source of geometry. rowHeight calls it with a zero-height rect
 * as wide as the list, to size the row. paintRow calls it with the real row rect, to place the
 * icon, the wrapped alias, HostName, User badge and dot. helpEvent calls it again, to hit-test the
 * dot. Each paint and tool-tip request looks the reachability status up in the model by entry id,
 * and a checking dot takes its opacity from the shared pulse.
 */
#include "SSHConfigRowDelegate.h"

#include "AppModel.h"
#include "common/TextRules.h"
#include "config/SSHConfigEntry.h"
#include "kit/look/FontRole.h"
#include "kit/lists/IdentifiedListModel.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <QVariantAnimation>

#include <cmath>

namespace velmora {

namespace {

constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 8;
constexpr qreal spacing = 10;
constexpr qreal textSpacing = 3;
// The rect kept left of the text for the icon; its 18 px height is also the least content height a
// row can have.
constexpr QSizeF iconSize { 24, 18 };
constexpr int iconPixels = 14;
// Side of the square kept at the right edge for the status dot.
constexpr qreal dotSize = 10;

QFont hostFont() { return fontFor(FontRole::headline); }
QFont hostNameFont() { return fontFor(FontRole::caption); }

QTextOption wrappingOption()
{
    QTextOption option;
    // Breaks at word boundaries, and inside a word only when one word is wider than the line, so
    // an alias without spaces still wraps.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the alias out in lines no wider than `width`; empty lines keep the first line's height.
int layOutHost(QTextLayout &layout, qreal width)
{
    layout.setTextOption(wrappingOption());
    layout.beginLayout();
    int lines = 0;
    qreal y = 0;
    // Each createLine takes as much text as fits the width set on it next; the loop ends once the
    // text is used up, stacking lines by their own heights.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    // Never below 1, matching Layout::hostLines' default, so the row always keeps at least one
    // line of height.
    return std::max(lines, 1);
}

bool holdsLongUser(const QString &user)
{
    // The cheap UTF-16 length check runs first: a string of at most 16 code units cannot hold more
    // than 16 grapheme clusters, so clusters are counted only for longer strings. A 20-unit name
    // of 10 emoji is not long.
    return user.size() > SSHConfigRowDelegate::userCharacterLimit
        && text::graphemeClusters(user).size() > SSHConfigRowDelegate::userCharacterLimit;
}

qreal badgeTextWidth(const QString &user)
{
    const qreal natural = QFontMetricsF(AppListRowDelegate::badgeFont()).horizontalAdvance(user);
    // Only long users are clamped to 92 px; a user of 16 wide characters measuring 110 px keeps
    // all 110 px.
    return holdsLongUser(user) ? std::min(natural, qreal(SSHConfigRowDelegate::badgeTextLimit)) : natural;
}

SSHConfigEntry entryAt(const QModelIndex &index)
{
    // An index without an entry in this role gives a default-constructed SSHConfigEntry.
    return index.data(IdentifiedListModel<SSHConfigEntry>::itemRole).value<SSHConfigEntry>();
}

qreal rowWidthFor(const QStyleOptionViewItem &option)
{
    // The list asks for heights before it lays rows out; a row is as wide as the list.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    // Used when the option comes from no item view.
    return option.rect.width();
}

} // namespace

SSHConfigRowDelegate::SSHConfigRowDelegate(const AppModel &model, const QVariantAnimation *pulse, QObject *parent)
    : AppListRowDelegate(parent)
    , model_(model)
    , pulse_(pulse)
{
}

// Places parts right to left and then centres them vertically. For a 300 px row at x 0: right is
// 290, the dot spans 280 to 290, right drops to 270, and without a user the text runs from 44 (10
// + 24 + 10) with width 226.
SSHConfigRowDelegate::Layout SSHConfigRowDelegate::layout(const SSHConfigEntry &entry, const QRectF &rowRect)
{
    Layout result;
    const qreal left = rowRect.left() + horizontalPadding;
    qreal right = rowRect.right() - horizontalPadding;

    const qreal badgeHeight = AppListRowDelegate::badgeHeight();
    // Room for the dot is kept whether the host has a status or not: a result only repaints its
    // row and never moves the text.
    result.dot = QRectF(right - dotSize, 0, dotSize, dotSize);
    right -= dotSize + spacing;
    if (const std::optional<QString> user = entry.user()) {
        // Badge width is the clamped text width plus padding on both sides.
        const qreal width = badgeTextWidth(*user) + 2 * badgeHorizontalPadding;
        result.badge = QRectF(right - width, 0, width, badgeHeight);
        right -= width + spacing;
    }
    const qreal textLeft = left + iconSize.width() + spacing;
    // Clamped to 1 so a very narrow row never gives a zero or negative line width.
    const qreal textWidth = std::max<qreal>(right - textLeft, 1);

    const QFontMetricsF hostMetrics(hostFont());
    const QString host = entry.effectiveHost();
    // Measuring first lets a one-line alias skip building a QTextLayout; hostLines then stays 1.
    if (hostMetrics.horizontalAdvance(host) > textWidth) {
        QTextLayout text(host, hostFont());
        result.hostLines = layOutHost(text, textWidth);
    }
    // Rounded up to whole pixels: 3 lines at 16.4 px spacing give 49.2, so 50.
    const qreal hostHeight = std::ceil(result.hostLines * hostMetrics.lineSpacing());
    const qreal hostNameHeight = std::ceil(QFontMetricsF(hostNameFont()).height());
    const qreal textHeight = hostHeight + textSpacing + hostNameHeight;
    // The tallest of the text block, the icon and, only when there is a user, the badge.
    const qreal contentHeight = std::max({ textHeight, iconSize.height(), result.badge ? badgeHeight : 0.0 });

    const qreal top = rowRect.top() + verticalPadding;
    const qreal middle = top + contentHeight / 2;
    // With 40 px of content the row is ceil(40 + 16) = 56 px high, and middle sits 20 px below the
    // padded top.
    result.height = std::ceil(contentHeight + 2 * verticalPadding);
    result.icon = QRectF(QPointF(left, middle - iconSize.height() / 2), iconSize);
    // The text block is centred on the same middle as the icon, badge and dot.
    const qreal textTop = middle - textHeight / 2;
    result.host = QRectF(textLeft, textTop, textWidth, hostHeight);
    result.hostName = QRectF(textLeft, textTop + hostHeight + textSpacing, textWidth, hostNameHeight);
    if (result.badge)
        result.badge->moveTop(middle - badgeHeight / 2);
    result.dot.moveTop(middle - dotSize / 2);
    return result;
}

int SSHConfigRowDelegate::rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the height is used, so the rect's origin and zero height do not matter.
    return int(layout(entryAt(index), QRectF(0, 0, rowWidthFor(option), 0)).height);
}

std::optional<SSHConfigHostReachabilityStatus> SSHConfigRowDelegate::statusOf(const QString &entryID) const
{
    const QHash<QString, SSHConfigHostReachabilityStatus> &statuses = model_.configHostStatuses();
    const auto found = statuses.constFind(entryID);
    // An id with no entry means no check result: no dot is painted and no tool-tip is shown.
    return found == statuses.cend() ? std::nullopt : std::optional(*found);
}

void SSHConfigRowDelegate::paintRow(QPainter &painter, const AppListRowState &row, const QModelIndex &index) const
{
    const SSHConfigEntry entry = entryAt(index);
    const Theme &theme = row.theme;
    const bool isSelected = row.isSelected;
    // The same computation rowHeight uses, so the alias wraps as it did when the row's height was
    // set, as long as row.rect is as wide as the viewport.
    const Layout parts = layout(entry, row.rect);

    Symbol::paint(painter, parts.icon, QStringLiteral("server.rack"), iconPixels,
                  isSelected ? theme.color(ColorRole::selectedText) : theme.color(ColorRole::accent));

    painter.setPen(isSelected ? theme.color(ColorRole::selectedText) : theme.color(ColorRole::primary));
    painter.setFont(hostFont());
    // The patterns as ssh reads them, without a trailing comment.
    const QString host = entry.effectiveHost();
    // A wrapped alias is laid out again at the width layout used, so its lines break at the same
    // places the height was reserved for.
    if (parts.hostLines == 1) {
        painter.drawText(parts.host, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, host);
    } else {
        QTextLayout text(host, hostFont());
        layOutHost(text, parts.host.width());
        text.draw(&painter, parts.host.topLeft());
    }

    const QFontMetricsF hostNameMetrics(hostNameFont());
    painter.setFont(hostNameFont());
    painter.setPen(isSelected ? theme.color(ColorRole::selectedText, 0.82) : theme.color(ColorRole::secondary));
    // HostName is elided on the right rather than wrapped, so it never takes more than its one
    // line.
    painter.drawText(parts.hostName, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     hostNameMetrics.elidedText(entry.hostName(), Qt::ElideRight, parts.hostName.width()));

    // parts.badge exists exactly when the entry has a user, because layout read the same entry;
    // ElideMiddle keeps both ends of a clamped long name.
    if (const std::optional<QString> user = entry.user(); user && parts.badge)
        paintBadge(painter, *parts.badge, *user, row, Qt::ElideMiddle);
    if (const std::optional<SSHConfigHostReachabilityStatus> status = statusOf(entry.id()))
        paintDot(painter, parts.dot, *status, isSelected, theme);
}

void SSHConfigRowDelegate::paintDot(QPainter &painter, const QRectF &rect, SSHConfigHostReachabilityStatus status,
                                    bool isSelected, const Theme &theme) const
{
    QColor fill;
    // Each of the four statuses sets a fill; a selected row uses the selected-text colour at an
    // alpha that differs by status.
    switch (status) {
    case SSHConfigHostReachabilityStatus::checking:
        fill = isSelected ? theme.color(ColorRole::selectedText, 0.72) : theme.color(ColorRole::pending);
        break;
    case SSHConfigHostReachabilityStatus::reachable:
        fill = isSelected ? theme.color(ColorRole::selectedText, 0.95) : theme.color(ColorRole::success);
        break;
    case SSHConfigHostReachabilityStatus::unreachable:
        fill = isSelected ? theme.color(ColorRole::selectedText, 0.95) : theme.color(ColorRole::danger);
        break;
    case SSHConfigHostReachabilityStatus::error:
        fill = isSelected ? theme.color(ColorRole::selectedText, 0.95) : theme.color(ColorRole::warning);
        break;
    }
    qreal opacity = 1;
    if (status == SSHConfigHostReachabilityStatus::checking) {
        const qreal phase = pulse_ ? pulse_->currentValue().toReal() : 0;
        // Phase 0 gives 0.95, 0.5 gives 0.7, 1 gives 0.45; without a pulse the dot stays at 0.95.
        opacity = 0.95 - 0.5 * phase;
    }
    // save and restore keep the opacity from reaching whatever is painted after the dot.
    painter.save();
    painter.setOpacity(opacity);
    const RoundedShape circle = RoundedShape::capsule(rect);
    circle.fill(painter, fill);
    circle.strokeInside(painter,
                        isSelected ? theme.color(ColorRole::selectedText, 0.28) : theme.color(ColorRole::primary, 0.12), 0.8);
    painter.restore();
}

bool SSHConfigRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const SSHConfigEntry entry = entryAt(index);
    const std::optional<SSHConfigHostReachabilityStatus> status = statusOf(entry.id());
    if (event->type() == QEvent::ToolTip && status) {
        const Layout parts = layout(entry, rowRect(option));
        // The dot grows by 3 px on each side, so a 10 px dot answers over 16 px.
        if (parts.dot.adjusted(-3, -3, 3, 3).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), helpText(*status), view);
            return true;
        }
    }
    // Any other event, a row without status or a miss hides any shown tip and lets the view handle
    // the event.
    QToolTip::hideText();
    event->ignore();
    return false;
}

QString SSHConfigRowDelegate::helpText(SSHConfigHostReachabilityStatus status)
{
    switch (status) {
    case SSHConfigHostReachabilityStatus::checking:
        return QStringLiteral("Checking host reachability");
    case SSHConfigHostReachabilityStatus::reachable:
        return QStringLiteral("Host is reachable");
    case SSHConfigHostReachabilityStatus::unreachable:
        return QStringLiteral("Host is unreachable");
    case SSHConfigHostReachabilityStatus::error:
        return QStringLiteral("Host check failed");
    }
    // Reached only for a value outside the four enumerators.
    Q_UNREACHABLE();
}

} // namespace velmora
