/*
 * A widget that fills itself with the secondary surface colour. The static paint lets other
 * painting code draw the same surface on any rect.
 */
#include "kit/look/SecondarySurfaceBackground.h"

#include "kit/look/RoundedShape.h"

#include <QPainter>

namespace velmora {

SecondarySurfaceBackground::SecondarySurfaceBackground(std::optional<qreal> cornerRadius, QWidget *parent)
    : QWidget(parent)
    , cornerRadius_(cornerRadius)
{
}

void SecondarySurfaceBackground::paint(QPainter &painter, const QRectF &rect, std::optional<qreal> cornerRadius,
                                       const Theme &theme)
{
    // With a radius the fill goes through RoundedShape and is antialiased; without one it is a
    // plain rectangle fill.
    if (cornerRadius)
        RoundedShape(rect, *cornerRadius).fill(painter, theme.color(ColorRole::secondarySurface));
    else
        painter.fillRect(rect, theme.color(ColorRole::secondarySurface));
}

void SecondarySurfaceBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), cornerRadius_, Theme::of(this));
}

} // namespace velmora
