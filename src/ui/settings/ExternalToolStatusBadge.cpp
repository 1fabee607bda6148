/*
 * Paints a capsule badge for an ExternalToolStatus: a tinted fill, a symbol and the status title,
 * coloured success or warning by whether the tool is available. sizeHint measures the title in the
 * badge font, and paintEvent draws into that same size. setStatus therefore updates both the
 * geometry and the painting.
 */
#include "settings/ExternalToolStatusBadge.h"

#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;
constexpr int fontSize = 12;
constexpr int symbolSpacing = 4;
constexpr qreal fillOpacity = 0.14;

QFont badgeFont() { return systemFont(fontSize, QFont::DemiBold); }

} // namespace

ExternalToolStatusBadge::ExternalToolStatusBadge(const ExternalToolStatus &status, QWidget *parent)
    : QWidget(parent)
    , status_(status)
{
    setFont(badgeFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("ssh-keygen status: ") + status_.title());
}

void ExternalToolStatusBadge::setStatus(const ExternalToolStatus &status)
{
    // An unchanged status skips relayout and repaint; a new title can change the width, hence
    // updateGeometry.
    if (status == status_)
        return;
    status_ = status;
    setAccessibleName(QStringLiteral("ssh-keygen status: ") + status_.title());
    updateGeometry();
    update();
}

QString ExternalToolStatusBadge::systemImage() const
{
    return status_.isAvailable() ? QStringLiteral("checkmark.circle.fill")
                                 : QStringLiteral("exclamationmark.triangle.fill");
}

ColorRole ExternalToolStatusBadge::colorRole() const
{
    return status_.isAvailable() ? ColorRole::success : ColorRole::warning;
}

QSize ExternalToolStatusBadge::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The symbol is fontSize tall, so the height is at least fontSize even when the font's line
    // height is smaller.
    const int contentHeight = std::max(metrics.height(), fontSize);
    // Width is padding, symbol, gap, title, padding; e.g. a 60-pixel title gives 8 + 12 + 4 + 60 +
    // 8 = 92.
    return { horizontalPadding + fontSize + symbolSpacing + metrics.horizontalAdvance(title()) + horizontalPadding,
             verticalPadding + contentHeight + verticalPadding };
}

void ExternalToolStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = Theme::of(this).color(colorRole());
    // The capsule is drawn at the hinted size, not the widget's, so a taller widget keeps it at
    // the left edge, centred vertically.
    const QRectF bounds(QPointF(0, 0), QSizeF(sizeHint()));
    const QRectF capsule = bounds.translated(0, (height() - bounds.height()) / 2);
    // The fill is the foreground colour at 14% opacity.
    RoundedShape::capsule(capsule).fill(painter, Theme::withOpacity(foreground, fillOpacity));

    const QRectF content = capsule.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // The symbol gets a column fontSize wide; the text starts after it plus symbolSpacing.
    const QRectF symbolFrame(content.left(), content.top(), fontSize, content.height());
    Symbol::paint(painter, symbolFrame, systemImage(), fontSize, foreground);
    painter.setPen(foreground);
    painter.drawText(content.adjusted(fontSize + symbolSpacing, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

} // namespace velmora
