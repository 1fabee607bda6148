/*
 * Builds rounded-rectangle outlines as painter paths and fills or strokes them with antialiasing.
 * Each draw sits inside save and restore, so the caller's painter state is left as it was.
 */
#include "kit/look/RoundedShape.h"

#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // The radius is clamped to half the shorter side, so a 40×20 rect never gets corners over 10,
    // and a negative radius becomes 0.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

RoundedShape::RoundedShape(const QRectF &rect, qreal radius)
    : rect_(rect)
    , radius_(radius)
{
}

RoundedShape RoundedShape::capsule(const QRectF &rect) { return { rect, std::min(rect.width(), rect.height()) / 2 }; }

QPainterPath RoundedShape::path() const { return roundedPath(rect_, radius_); }

void RoundedShape::fill(QPainter &painter, const QColor &color) const
{
    // A fully transparent colour would paint nothing, so the path is never built.
    if (color.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(), color);
    painter.restore();
}

void RoundedShape::strokeInside(QPainter &painter, const QColor &color, qreal lineWidth) const
{
    if (color.alpha() == 0)
        return;
    const qreal half = lineWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the line width keeps the whole stroke inside the outline, since the pen
    // straddles its path. The radius shrinks by the same amount so the corner curves stay
    // concentric.
    painter.drawPath(roundedPath(rect_.adjusted(half, half, -half, -half), std::max(radius_ - half, 0.0)));
    painter.restore();
}

} // namespace velmora
