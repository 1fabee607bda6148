/*
 * Paints a one-pixel line filled with the theme's separator colour, fixed across its thickness and
 * expanding along its length.
 */
#include "Divider.h"

#include "kit/Theme.h"

#include <QPainter>

namespace velmora {

Divider::Divider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    // Only Qt::Vertical gives a vertical line; any other value gives a horizontal one.
    if (orientation == Qt::Vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::of(this).color(ColorRole::separator));
}

} // namespace velmora
