#pragma once

#include "kit/look/StateAnimation.h"

#include <functional>

class QAbstractButton;
class QPainter;
class QRect;

namespace velmora {

// The press feedback of the kit's light-weight buttons (toolbar tiles, option rows, inline and
// icon buttons): while an enabled button is held down, its face shrinks to 0.96 about the centre
// of `bounds` and fades to 0.86, eased in and out. It draws nothing of its own.
class AppToolbarButtonStyle {
public:
    explicit AppToolbarButtonStyle(QAbstractButton *button);

    // Paints the button's face, drawn by `face`, with the feedback applied.
    void paint(QPainter &painter, const QRect &bounds, const std::function<void(QPainter &)> &face) const;
    [[nodiscard]] qreal scale() const;
    [[nodiscard]] qreal opacity() const;

private:
    [[nodiscard]] qreal pressed() const;

    QAbstractButton *button_;
    StateAnimation press_;
};

} // namespace velmora
