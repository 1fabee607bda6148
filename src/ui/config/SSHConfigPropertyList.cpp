/*
 * Keeps one row widget per property id in the state and places them by hand, without a layout, at
 * stacked y positions. On each rowsChanged, followRows makes widgets for new ids, deletes those
 * gone, records each row's start and target y and the total height, then slides rows with the
 * animation or sets them in place. place does the positioning at a given progress. Tab order runs
 * from the focus anchor through each row's focus chain.
 */
#include "SSHConfigPropertyList.h"

#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigPropertyEditorRow.h"
#include "kit/look/StateAnimation.h"

#include <QApplication>
#include <QEasingCurve>

namespace velmora {

SSHConfigPropertyList::SSHConfigPropertyList(SSHConfigHostEditorState *state,
                                             QList<SSHConfigIdentityFileOption> identityFileOptions, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , identityFileOptions_(std::move(identityFileOptions))
{
    setObjectName(QStringLiteral("propertyList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A spring that settles without visible overshoot, as the rows' neighbours make way.
    reorder_.setStartValue(0.0);
    reorder_.setEndValue(1.0);
    reorder_.setDuration(int(reorderDuration.count()));
    reorder_.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame repositions all rows at that progress.
    connect(&reorder_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { place(value.toReal()); });

    connect(state, &SSHConfigHostEditorState::rowsChanged, this, &SSHConfigPropertyList::followRows);
    followRows();
}

// After followRows every id in order_ has a widget, so no entry is null.
QList<SSHConfigPropertyEditorRow *> SSHConfigPropertyList::rowsInOrder() const
{
    QList<SSHConfigPropertyEditorRow *> rows;
    for (const QUuid &id : order_)
        rows.append(rows_.value(id));
    return rows;
}

void SSHConfigPropertyList::setFocusAnchor(QWidget *anchor)
{
    focusAnchor_ = anchor;
    chainFocus();
}

QSize SSHConfigPropertyList::sizeHint() const { return { QWidget::sizeHint().width(), contentHeight_ }; }

void SSHConfigPropertyList::followRows()
{
    if (!state_)
        return;
    // Also true while the list is still empty, so rows appearing in an empty list neither slide
    // nor are revealed.
    const bool firstTime = order_.isEmpty() && rows_.isEmpty();
    QList<QUuid> order;
    for (const auto &property : state_->properties())
        order.append(property.id);

    QList<QUuid> added;
    for (const QUuid &id : order) {
        if (!rows_.contains(id)) {
            // A child made after its parent is shown stays hidden; it is shown only after being
            // placed, below.
            auto *row = new SSHConfigPropertyEditorRow(state_, id, identityFileOptions_, this);
            rows_.insert(id, row);
            added.append(id);
        }
    }
    // Drops widgets whose id the state no longer has, together with their positions.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        // Its own remove button may be the one reporting this.
        it.value()->hide();
        it.value()->deleteLater();
        startY_.remove(it.key());
        targetY_.remove(it.key());
        it = rows_.erase(it);
    }
    order_ = order;

    int y = verticalInset;
    for (const QUuid &id : order_) {
        SSHConfigPropertyEditorRow *row = rows_.value(id);
        // New rows start at their target; kept rows slide from where they are now. Example:
        // swapping two 40-pixel rows moves the first from y 2 to 52 and the second from 52 to 2.
        startY_.insert(id, added.contains(id) ? y : row->y());
        targetY_.insert(id, y);
        y += row->sizeHint().height() + rowSpacing;
    }
    // Two 40-pixel rows: y runs 2, 52, 102, so the height is 102 - 10 + 2 = 94; no rows gives 4.
    const int height = order_.isEmpty() ? 2 * verticalInset : y - rowSpacing + verticalInset;
    // Only a real change refits the scroll area.
    if (height != contentHeight_) {
        contentHeight_ = height;
        setMinimumHeight(height);
        updateGeometry();
        emit contentHeightChanged(height);
    }

    reorder_.stop();
    if (StateAnimation::animationsEnabled() && !firstTime) {
        // Puts each row at its start before the animation begins, so new rows appear in their
        // place.
        place(0.0);
        reorder_.start();
    } else {
        place(1.0);
    }
    for (const QUuid &id : added)
        rows_.value(id)->show();
    chainFocus();

    // Only a single addition after the first build asks to be scrolled into view.
    if (!firstTime && added.size() == 1) {
        SSHConfigPropertyEditorRow *row = rows_.value(added.first());
        emit rowToReveal(QRect(0, targetY_.value(added.first()), width(), row->sizeHint().height()));
    }
}

void SSHConfigPropertyList::place(qreal progress)
{
    // A 660-pixel width leaves 612 for the rows; the clamp keeps the width from going negative.
    const int rowWidth = qMax(0, width() - 2 * horizontalInset);
    for (const QUuid &id : order_) {
        SSHConfigPropertyEditorRow *row = rows_.value(id);
        const int start = startY_.value(id);
        const int target = targetY_.value(id);
        // Start 2, target 52 and progress 0.5 give y 27.
        const int y = start + qRound((target - start) * progress);
        row->setGeometry(horizontalInset, y, rowWidth, row->sizeHint().height());
    }
}

void SSHConfigPropertyList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize mid-slide keeps the current progress; otherwise rows go to their targets at the new
    // width.
    place(reorder_.state() == QAbstractAnimation::Running ? reorder_.currentValue().toReal() : 1.0);
}

void SSHConfigPropertyList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    chainFocus();
}

// Links each widget to the one before it, starting from the anchor; with no anchor, the first
// row's first control has nothing before it.
void SSHConfigPropertyList::chainFocus()
{
    QWidget *previous = focusAnchor_;
    for (SSHConfigPropertyEditorRow *row : rowsInOrder()) {
        for (QWidget *widget : row->focusChain()) {
            // Until the sheet is assembled the anchor may sit in another window.
            if (previous && previous->window() == widget->window())
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

} // namespace velmora
