#include "settings/PathLabel.h"

#include "kit/FontRole.h"
#include "kit/RoundedShape.h"
#include "kit/Theme.h"

#include <QFocusEvent>
#include <QPainter>

#include <utility>

namespace velmora {

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 7;
constexpr qreal cornerRadius = 8;
// QLineEdit keeps this much room on each side inside its text margins.
constexpr int lineEditTextInset = 2;

} // namespace

PathLabel::PathLabel(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setFrame(false);
    setFont(monospacedFontFor(FontRole::body));
    setTextMargins(horizontalPadding - lineEditTextInset, verticalPadding, horizontalPadding - lineEditTextInset,
                   verticalPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The pill is painted here; the line edit itself draws only its text.
    QPalette clearBase = palette();
    clearBase.setColor(QPalette::Base, Qt::transparent);
    setPalette(clearBase);
}

void PathLabel::setPath(const QString &path)
{
    if (path == text())
        return;
    setText(path);
    setCursorPosition(0);
}

QRect PathLabel::textRect() const
{
    return rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
}

QString PathLabel::displayedText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideLeft, textRect().width());
}

QSize PathLabel::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding + 1,
             fontMetrics().height() + 2 * verticalPadding };
}

QSize PathLabel::minimumSizeHint() const
{
    return { fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2 * horizontalPadding,
             fontMetrics().height() + 2 * verticalPadding };
}

void PathLabel::paintEvent(QPaintEvent *event)
{
    const Theme theme = Theme::of(this);
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        RoundedShape(rect(), cornerRadius).fill(painter, theme.color(ColorRole::quaternary));
        if (!hasFocus()) {
            painter.setPen(theme.color(ColorRole::primary));
            painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
            return;
        }
    }
    QLineEdit::paintEvent(event);
}

void PathLabel::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The press that gave focus would place the cursor and clear a selection made now.
    selectsOnRelease_ = event->reason() == Qt::MouseFocusReason;
    selectAll();
}

void PathLabel::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    selectsOnRelease_ = false;
    // The context menu takes focus for a moment; its Copy still needs the selection.
    if (event->reason() != Qt::PopupFocusReason) {
        deselect();
        setCursorPosition(0);
    }
}

void PathLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (std::exchange(selectsOnRelease_, false))
        selectAll();
}

} // namespace velmora
