/*
 * Draws a spinner whose angle comes from a looping QVariantAnimation that runs from 0 to 360
 * degrees every 900 ms. The animation runs only between showEvent and hideEvent, and only when kit
 * animations are enabled; each new value repaints the widget.
 */
#include "kit/controls/BusyIndicator.h"

#include "kit/look/StateAnimation.h"
#include "kit/look/Theme.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr int turnMilliseconds = 900;
constexpr int arcDegrees = 100;

} // namespace

BusyIndicator::BusyIndicator(int size, QWidget *parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(size, size);
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(turnMilliseconds);
    // A loop count of -1 repeats until stop() is called in hideEvent.
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (StateAnimation::animationsEnabled())
        turn_.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    turn_.stop();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is a ninth of the size but at least 1.5: a size of 16 gives about 1.78, and a size
    // of 9 gives 1.5.
    const qreal line = qMax(1.5, size_ / 9.0);
    // Insetting by half the line keeps the whole stroke inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.setPen(QPen(theme.color(ColorRole::secondary, 0.25), line));
    painter.drawEllipse(circle);
    painter.setPen(QPen(theme.color(ColorRole::secondary), line, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise in sixteenths of a degree; the arc turns clockwise.
    const qreal angle = isSpinning() ? turn_.currentValue().toReal() : 0.0;
    // At angle 0 the arc starts at twelve o'clock (90 degrees in Qt), and the negative 100-degree
    // span runs clockwise from there; at angle 90 it starts at three o'clock.
    painter.drawArc(circle, int((90 - angle) * 16), -arcDegrees * 16);
}

} // namespace velmora
