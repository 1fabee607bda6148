/*
 * Paints a scene through its function, with an antialiased painter and the widget's theme.
 */
#include "PaintedScene.h"

#include <QPainter>

namespace velmora::snapshot {

void PaintedScene::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, Theme::of(this));
}

} // namespace velmora::snapshot
