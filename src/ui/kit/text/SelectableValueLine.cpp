#include "kit/text/SelectableValueLine.h"

#include "kit/text/ElidedLabel.h"
#include "kit/text/PlainToolTip.h"
#include "kit/look/Theme.h"

#include <QFocusEvent>
#include <QPainter>

#include <utility>

namespace velmora {

namespace {

// QLineEdit keeps this much room on each side inside its text margins.
constexpr int lineEditTextInset = 2;

} // namespace

SelectableValueLine::SelectableValueLine(Qt::TextElideMode elideMode, QWidget *parent)
    : QLineEdit(parent)
    , elideMode_(elideMode)
{
    setReadOnly(true);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setPadding(0, 0);
    // The field draws only its text: it stands on the surface of whatever holds it.
    QPalette clearBase = palette();
    clearBase.setColor(QPalette::Base, Qt::transparent);
    setPalette(clearBase);
}

void SelectableValueLine::setValue(const QString &value)
{
    // A line edit shows line breaks as nothing at all; a value keeps its words apart.
    const QString line = ElidedLabel::singleLine(value);
    if (line == text())
        return;
    setText(line);
    setCursorPosition(0);
    updateToolTip();
}

void SelectableValueLine::setPadding(int horizontal, int vertical)
{
    horizontalPadding_ = horizontal;
    verticalPadding_ = vertical;
    setTextMargins(horizontal - lineEditTextInset, vertical, horizontal - lineEditTextInset, vertical);
    updateGeometry();
}

QRect SelectableValueLine::textRect() const
{
    return rect().adjusted(horizontalPadding_, verticalPadding_, -horizontalPadding_, -verticalPadding_);
}

QString SelectableValueLine::displayedText() const
{
    return fontMetrics().elidedText(text(), elideMode_, textRect().width());
}

QSize SelectableValueLine::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding_ + 1,
             fontMetrics().height() + 2 * verticalPadding_ };
}

QSize SelectableValueLine::minimumSizeHint() const
{
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2 * horizontalPadding_,
             fontMetrics().height() + 2 * verticalPadding_ };
}

void SelectableValueLine::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBackground(painter);
        if (!hasFocus()) {
            painter.setPen(Theme::of(this).color(isEnabled() ? ColorRole::primary : ColorRole::secondary));
            painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
            return;
        }
    }
    QLineEdit::paintEvent(event);
}

void SelectableValueLine::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The press that gave focus would place the cursor and clear a selection made now.
    selectsOnRelease_ = event->reason() == Qt::MouseFocusReason;
    selectWhole();
}

void SelectableValueLine::selectWhole()
{
    // Selected, the field shows the end that its cut look keeps: a path's end, another value's
    // beginning.
    if (elideMode_ == Qt::ElideLeft)
        selectAll();
    else
        setSelection(int(text().size()), -int(text().size()));
}

void SelectableValueLine::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    selectsOnRelease_ = false;
    // The context menu takes focus for a moment; its Copy still needs the selection.
    if (event->reason() != Qt::PopupFocusReason) {
        deselect();
        setCursorPosition(0);
    }
}

void SelectableValueLine::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (std::exchange(selectsOnRelease_, false))
        selectWhole();
}

void SelectableValueLine::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateToolTip();
}

void SelectableValueLine::updateToolTip() { setPlainToolTip(this, isCut() ? text() : QString()); }

} // namespace velmora
