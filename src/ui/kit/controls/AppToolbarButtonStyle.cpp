/*
 * Applies press feedback to a button's face. An animation follows the button's pressed state, and
 * paint scales and fades whatever the face callback draws according to that animation's progress.
 */
#include "kit/controls/AppToolbarButtonStyle.h"

#include "kit/look/OpacityLayer.h"

#include <QAbstractButton>
#include <QPainter>

namespace velmora {

AppToolbarButtonStyle::AppToolbarButtonStyle(QAbstractButton *button)
    : button_(button)
    , press_(button)
{
    press_.followPressed(button);
}

// A disabled button reports 0, so it never shrinks, even partway through an animation.
qreal AppToolbarButtonStyle::pressed() const { return button_->isEnabled() ? press_.progress() : 0.0; }

// At full press the scale is 1.0 - 0.04 = 0.96 and the opacity is 1.0 - 0.14 = 0.86.
qreal AppToolbarButtonStyle::scale() const { return 1.0 - 0.04 * pressed(); }

qreal AppToolbarButtonStyle::opacity() const { return 1.0 - 0.14 * pressed(); }

void AppToolbarButtonStyle::paint(QPainter &painter, const QRect &bounds, const std::function<void(QPainter &)> &face) const
{
    painter.save();
    const QPointF centre = QRectF(bounds).center();
    // Moving the origin to the centre, scaling, then moving back shrinks the face about its
    // centre; save and restore keep the caller's transform intact.
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);
    paintInLayer(painter, bounds, opacity(), face);
    painter.restore();
}

} // namespace velmora
