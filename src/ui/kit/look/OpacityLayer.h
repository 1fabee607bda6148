#pragma once

#include <QRect>

#include <functional>

class QPainter;

namespace velmora {

// Paints what `paint` draws as one layer at `opacity`, the way a faded control is seen: its parts
// (a title over its fill) do not show through each other. `paint` draws in the coordinates of
// `painter` without its transformation, which applies to the finished layer.
void paintInLayer(QPainter &painter, const QRect &bounds, qreal opacity, const std::function<void(QPainter &)> &paint);

} // namespace velmora
