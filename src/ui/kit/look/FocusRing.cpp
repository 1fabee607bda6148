/*
 * Draws and gates the kit's keyboard focus ring. showsFocusRing requires both focus and a
 * keyboard-caused focus change on the window. paintFocusRing strokes the accent inside the shape
 * and, on accent fills, adds a lighter inner line.
 */
#include "kit/look/FocusRing.h"

#include "kit/look/RoundedShape.h"
#include "kit/look/Theme.h"

#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

constexpr qreal ringWidth = 2;
constexpr qreal innerWidth = 1.5;

} // namespace

bool showsFocusRing(const QWidget *widget)
{
    // The attribute is read from the top-level window, so the ring follows how the focus last
    // moved anywhere in that window.
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintFocusRing(QPainter &painter, const RoundedShape &shape, const Theme &theme, bool onAccent)
{
    shape.strokeInside(painter, theme.color(ColorRole::accent), ringWidth);
    if (!onAccent)
        return;
    // The inner line sits just inside the ring, and its radius shrinks by the ring width, never
    // below zero. For example, a radius of 8 gives 6.
    const RoundedShape inner(shape.rect().adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth),
                             std::max(0.0, shape.radius() - ringWidth));
    inner.strokeInside(painter, theme.color(ColorRole::selectedText, 0.9), innerWidth);
}

} // namespace velmora
