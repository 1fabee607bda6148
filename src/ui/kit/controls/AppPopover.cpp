/*
 * Places and shows a Qt::Popup frame under or over its anchor widget. The constructor gives it a
 * fixed-size layout, so the frame takes the size of whatever setContent puts in. popUp then sizes
 * the frame, positions and shows it, and hands focus to the content. Escape, and Qt's own closing
 * of a popup on an outside click, both end in hideEvent, which emits closed; with
 * WA_DeleteOnClose, a close also deletes the popover. keepAnchorPressFromReopening is a free
 * function so that other popups' mousePressEvent can share it.
 */
#include "kit/controls/AppPopover.h"

#include "kit/look/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Between the anchor and the popover.
constexpr int gap = 6;

} // namespace

void keepAnchorPressFromReopening(QWidget *popup, const QWidget *anchor, const QMouseEvent *event)
{
    if (!anchor)
        return;
    // The anchor's rectangle in global coordinates is compared with the press position, which for
    // a popup that grabs the mouse can lie outside the popup itself.
    const QRect anchorArea(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // WA_NoMouseReplay stops Qt from replaying the press to the widget under the pointer once the
    // popup closes.
    if (anchorArea.contains(event->globalPosition().toPoint()))
        popup->setAttribute(Qt::WA_NoMouseReplay);
}

AppPopover::AppPopover(QWidget *anchor)
    : QFrame(anchor, Qt::Popup)
    , anchor_(anchor)
{
    // A close deletes the popover, so callers keep it only through guarded pointers.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize makes the frame exactly the content's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AppPopover::setContent(QWidget *content)
{
    // Replacing content deletes the old widget before the new one joins the layout, so the layout
    // keeps one child.
    delete content_;
    content_ = content;
    layout()->addWidget(content);
}

void AppPopover::popUp()
{
    // Sizes the frame to its content now, since the placement below needs width() and height()
    // before the first show.
    adjustSize();
    if (!anchor_) {
        show();
        return;
    }
    const QRect anchorArea(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    const QScreen *screen = anchor_->screen();
    // With no screen, a 20000-pixel square centred on the anchor's top-left serves as the
    // available area, so the clamping below rarely moves the popover.
    const QRect available = screen ? screen->availableGeometry() : QRect(anchorArea.topLeft() - QPoint(10000, 10000), QSize(20000, 20000));

    // Centred under the anchor and gap pixels below it; QRect::bottom is the last row, hence the +
    // 1. Example: an anchor spanning x 100..139 has centre 119, so an 80-wide popover starts at x
    // 79.
    QPoint position(anchorArea.center().x() - width() / 2, anchorArea.bottom() + 1 + gap);
    const int above = anchorArea.top() - gap - height();
    // Flips above only when below would run past the available bottom and above still fits under
    // the available top; otherwise it stays below even if it is cut off.
    if (position.y() + height() > available.bottom() + 1 && above >= available.top())
        position.setY(above);
    // Keeps the popover on screen horizontally. The std::max keeps the upper bound from falling
    // under the lower one when the popover is wider than the area, and then it sits at the left
    // edge.
    position.setX(std::clamp(position.x(), available.left(), std::max(available.left(), available.right() + 1 - width())));
    move(position);
    show();
    // Focus goes to the content, so its key handling runs as soon as the popover shows.
    if (content_)
        content_->setFocus(Qt::PopupFocusReason);
}

void AppPopover::mousePressEvent(QMouseEvent *event)
{
    keepAnchorPressFromReopening(this, anchor_, event);
    QFrame::mousePressEvent(event);
}

void AppPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AppPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Emitted on every hide, including the one that close() causes.
    emit closed();
}

void AppPopover::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.color(ColorRole::window));
    // The content keeps clear of the edges, so the border may lie under it.
    painter.setPen(theme.color(ColorRole::separator, 0.58));
    // The half-pixel inset puts the one-pixel line exactly on the outermost row and column of
    // pixels.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace velmora
