#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace velmora {

// The rounded rectangles and capsules controls are drawn on. Borders are drawn inside the
// outline, so a bordered shape is exactly as large as its fill.
class RoundedShape {
public:
    RoundedShape(const QRectF &rect, qreal radius);
    // Corners of half the shorter side.
    [[nodiscard]] static RoundedShape capsule(const QRectF &rect);

    [[nodiscard]] QRectF rect() const { return rect_; }
    [[nodiscard]] qreal radius() const { return radius_; }
    // The outline, also a control's hit shape.
    [[nodiscard]] QPainterPath path() const;

    void fill(QPainter &painter, const QColor &color) const;
    void strokeInside(QPainter &painter, const QColor &color, qreal lineWidth = 1.0) const;

private:
    QRectF rect_;
    qreal radius_;
};

} // namespace velmora
