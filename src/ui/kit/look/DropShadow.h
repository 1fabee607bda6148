#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPointF>

class QPainter;

namespace velmora {

class RoundedShape;

// The soft shadow a floating shape casts: the shape's outline blurred (Gaussian, with a standard
// deviation of half the blur radius) and moved by an offset. Painted from an image kept while the
// shape's size and the colour stay the same, so a widget that repaints often blurs only once.
class DropShadow {
public:
    DropShadow(qreal blurRadius, QPointF offset);

    // How far the shadow reaches beyond the shape on each side.
    [[nodiscard]] QMargins margins() const;
    void paint(QPainter &painter, const RoundedShape &shape, const QColor &color);

private:
    qreal blurRadius_;
    QPointF offset_;
    QImage image_;
    QSizeF imageShapeSize_;
    qreal imageRadius_ = -1;
    QColor imageColor_;
    qreal imageRatio_ = 0;
};

} // namespace velmora
