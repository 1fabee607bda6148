#pragma once

class QPainter;
class QWidget;

namespace velmora {

class RoundedShape;
class Theme;

// The kit's sign of the keyboard focus, the same on every control that Tab reaches.

// Whether the widget shows that it has the focus: it has it, and the keyboard moved it last (a
// click focuses without a ring).
[[nodiscard]] bool showsFocusRing(const QWidget *widget);

// A 2-pixel accent line inside the shape's outline. On a shape filled with the accent (a primary
// button) the accent line would vanish: a white line runs inside it there.
void paintFocusRing(QPainter &painter, const RoundedShape &shape, const Theme &theme, bool onAccent = false);

} // namespace velmora
