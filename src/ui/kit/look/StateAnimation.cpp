/*
 * Eases a 0-to-1 progress toward on or off with a QVariantAnimation. Each step repaints the owning
 * widget and emits progressChanged. A file-wide switch, shared by every instance, makes changes
 * jump at once.
 */
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>
#include <QWidget>

namespace velmora {

namespace {

// Read by each setOn; changing it leaves animations already running alone.
bool kitAnimationsEnabled = true;

} // namespace

StateAnimation::StateAnimation(QWidget *widget, bool on)
    : QObject(widget)
    , widget_(widget)
    , on_(on)
    , progress_(on ? 1.0 : 0.0)
{
    animation_.setDuration(int(duration.count()));
    animation_.setEasingCurve(QEasingCurve::OutQuad);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
}

void StateAnimation::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    // Stopping first keeps a running animation from writing values for the old target.
    animation_.stop();
    const qreal target = on ? 1.0 : 0.0;
    if (!kitAnimationsEnabled) {
        setProgress(target);
        return;
    }
    // A change of mind half-way eases back from where the look is now.
    animation_.setStartValue(progress_);
    animation_.setEndValue(target);
    animation_.start();
}

void StateAnimation::followPressed(QAbstractButton *button)
{
    connect(button, &QAbstractButton::pressed, this, [this] { setOn(true); });
    connect(button, &QAbstractButton::released, this, [this] { setOn(false); });
}

bool StateAnimation::animationsEnabled() { return kitAnimationsEnabled; }

void StateAnimation::setAnimationsEnabled(bool enabled) { kitAnimationsEnabled = enabled; }

void StateAnimation::setProgress(qreal progress)
{
    // Equal values are dropped, so a jump to where progress already is neither repaints nor
    // signals.
    if (progress == progress_)
        return;
    progress_ = progress;
    // widget_ is a QPointer, so it reads null once the widget is destroyed, and the repaint is
    // skipped.
    if (widget_)
        widget_->update();
    emit progressChanged(progress);
}

} // namespace velmora
