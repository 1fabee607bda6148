#include "kit/look/SecondarySurfaceBackground.h"

#include "kit/look/RoundedShape.h"

#include <QPainter>

namespace velmora {

SecondarySurfaceBackground::SecondarySurfaceBackground(std::optional<qreal> cornerRadius, QWidget *parent)
    : QWidget(parent)
    , cornerRadius_(cornerRadius)
{
}

QColor SecondarySurfaceBackground::color(const Theme &theme)
{
    return theme.isDark() ? theme.color(ColorRole::controlBackground) : QColor::fromRgbF(0.965f, 0.971f, 0.98f);
}

void SecondarySurfaceBackground::paint(QPainter &painter, const QRectF &rect, std::optional<qreal> cornerRadius,
                                       const Theme &theme)
{
    if (cornerRadius)
        RoundedShape(rect, *cornerRadius).fill(painter, color(theme));
    else
        painter.fillRect(rect, color(theme));
}

void SecondarySurfaceBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), cornerRadius_, Theme::of(this));
}

} // namespace velmora
