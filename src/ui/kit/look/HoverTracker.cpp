/*
 * Keeps a widget's hover flag from its own Enter and Leave events, filtered before the widget sees
 * them. The widget is repainted and hoveredChanged emitted only when the flag actually changes.
 */
#include "kit/look/HoverTracker.h"

#include <QEvent>
#include <QWidget>

namespace velmora {

HoverTracker::HoverTracker(QWidget *widget, Gate gate)
    : QObject(widget)
    , widget_(widget)
    , gate_(gate)
{
    widget->installEventFilter(this);
}

bool HoverTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_) {
        if (event->type() == QEvent::Enter)
            setHovered(gate_ == Gate::always || widget_->isEnabled());
        else if (event->type() == QEvent::Leave)
            setHovered(false);
    }
    // Each event is passed on, so the widget still gets its own Enter and Leave handling.
    return QObject::eventFilter(watched, event);
}

void HoverTracker::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    widget_->update();
    emit hoveredChanged(hovered);
}

} // namespace velmora
