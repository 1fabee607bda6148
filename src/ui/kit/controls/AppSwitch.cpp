/*
 * Paints a checkable button as a sliding switch. The knob animation follows the toggled signal,
 * and its progress from 0 to 1 both blends the track's fill and border colours and places the knob
 * along its travel. The track is centred in the widget, and hit testing and the focus ring use the
 * track grown by the margin. A disabled switch is drawn at half opacity in a single layer, and the
 * focus ring is painted outside that layer at full strength.
 */
#include "kit/controls/AppSwitch.h"

#include "kit/look/FocusRing.h"
#include "kit/look/OpacityLayer.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Theme.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr QSizeF trackSize(38, 22);
// Room around the track for the keyboard focus ring and a pixel of gap, so that the ring shows
// beside an accent track too.
constexpr int margin = 3;
constexpr qreal knobInset = 2;
constexpr qreal disabledOpacity = 0.5;

} // namespace

AppSwitch::AppSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , knob_(this)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // toggled also fires for setChecked from code, so changes made in code animate too.
    connect(this, &QAbstractButton::toggled, &knob_, &StateAnimation::setOn);
}

// 38 + 6 by 22 + 6 gives 44 × 28.
QSize AppSwitch::sizeHint() const { return (trackSize + QSizeF(2 * margin, 2 * margin)).toSize(); }

QRectF AppSwitch::trackRect() const
{
    // Centring keeps the track in the middle when the widget is larger than its size hint.
    return QRectF(QPointF((width() - trackSize.width()) / 2, (height() - trackSize.height()) / 2), trackSize);
}

bool AppSwitch::hitButton(const QPoint &pos) const { return trackRect().adjusted(-margin, -margin, margin, margin).contains(pos); }

void AppSwitch::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    const qreal on = knob_.progress();

    paintInLayer(painter, rect(), isEnabled() ? 1.0 : disabledOpacity, [&](QPainter &p) {
        const RoundedShape trackShape = RoundedShape::capsule(track);
        trackShape.fill(p, Theme::mix(theme.color(ColorRole::switchTrack), theme.color(ColorRole::accentFill), on));
        trackShape.strokeInside(
            p, Theme::mix(theme.color(ColorRole::switchTrackBorder), theme.color(ColorRole::switchTrackOnBorder), on));

        // The knob diameter is 22 - 4 = 18, and its travel is 38 - 4 - 18 = 16 pixels, so fully on
        // moves its left edge 16 pixels right.
        const qreal diameter = track.height() - 2 * knobInset;
        const qreal travel = track.width() - 2 * knobInset - diameter;
        const QRectF knob(track.left() + knobInset + travel * on, track.top() + knobInset, diameter, diameter);
        // The shadow is the knob's circle half a pixel lower, painted first so only its lower rim
        // shows.
        RoundedShape::capsule(knob.translated(0, 0.5)).fill(p, theme.color(ColorRole::shadow, 0.18));
        RoundedShape::capsule(knob).fill(p, theme.color(ColorRole::switchKnob));
    });

    if (showsFocusRing(this))
        paintFocusRing(painter, RoundedShape::capsule(track.adjusted(-margin, -margin, margin, margin)), theme);
}

} // namespace velmora
