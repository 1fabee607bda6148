/*
 * Fades a drawing as a whole. The drawing is painted into a transparent offscreen pixmap, and that
 * pixmap is drawn once at the reduced opacity.
 */
#include "kit/look/OpacityLayer.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace velmora {

void paintInLayer(QPainter &painter, const QRect &bounds, qreal opacity, const std::function<void(QPainter &)> &paint)
{
    // A fully opaque layer needs no pixmap, so paint draws straight through the painter.
    if (opacity >= 1.0) {
        paint(painter);
        return;
    }
    if (opacity <= 0.0 || bounds.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The pixmap is sized in device pixels so it stays sharp: a 100×40 bounds at ratio 2 gives a
    // 200×80 pixmap.
    QPixmap layer(bounds.size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setFont(painter.font());
        // Moves the corner of bounds to the pixmap's origin.
        layerPainter.translate(-bounds.topLeft());
        paint(layerPainter);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(bounds.topLeft(), layer);
    painter.restore();
}

} // namespace velmora
