/*
 * Lays out and paints one checkable option row for a popover list. The widget spans the list's
 * width, but the visible row is inset by outerPadding on each side, and hit testing and painting
 * both use that inset rounded rectangle. Inside the row, a fixed checkmark column comes before the
 * elided title, so titleOffset is the same for every row. Hover drives an animation that blends
 * the row's fill from its resting colour toward the pressed fill, and the shared toolbar style
 * scales and fades the face while the row is held down.
 */
#include "kit/controls/AppPopoverOptionButton.h"

#include "kit/look/FocusRing.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr int outerPadding = 6;
constexpr int innerPadding = 10;
constexpr int verticalPadding = 6;
constexpr int checkmarkWidth = 12;
constexpr int checkmarkSize = 11;
constexpr int spacing = 8;
constexpr int rowMinimumHeight = 28;
constexpr qreal cornerRadius = 6;

} // namespace

AppPopoverOptionButton::AppPopoverOptionButton(const QString &title, bool isSelected, QWidget *parent)
    : QAbstractButton(parent)
    , title_(title)
    , hover_(this)
    , hoverAnimation_(this)
    , style_(this)
{
    setAccessibleName(title_);
    setCheckable(true);
    setChecked(isSelected);
    setFont(systemFont(13));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The animation's progress is read back in paintEvent to blend the fill.
    connect(&hover_, &HoverTracker::hoveredChanged, &hoverAnimation_, &StateAnimation::setOn);
}

// 6 + 10 + 12 + 8 = 36 pixels from the widget's left edge to the title.
int AppPopoverOptionButton::titleOffset() const { return outerPadding + innerPadding + checkmarkWidth + spacing; }

QSize AppPopoverOptionButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The width is the full title plus padding on both sides. The height is at least 28; for
    // example, a 16-pixel font gives 16 + 2 * 6 = 28.
    return { titleOffset() + metrics.horizontalAdvance(title_) + innerPadding + outerPadding,
             std::max(rowMinimumHeight, metrics.height() + 2 * verticalPadding) };
}

QSize AppPopoverOptionButton::minimumSizeHint() const
{
    // Leaves out the title, so a narrow list squeezes the row and the title is elided in
    // paintEvent rather than widening the list.
    return { titleOffset() + innerPadding + outerPadding, sizeHint().height() };
}

QRectF AppPopoverOptionButton::rowRect() const { return QRectF(rect()).adjusted(outerPadding, 0, -outerPadding, 0); }

// Presses on the outer padding or outside the rounded corners miss, so only the visible row
// responds.
bool AppPopoverOptionButton::hitButton(const QPoint &pos) const { return RoundedShape(rowRect(), cornerRadius).path().contains(pos); }

void AppPopoverOptionButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    const bool enabled = isEnabled();
    // Disabled wins over selected: a disabled selected row is drawn in the secondary colour and
    // gets no selected fill.
    const QColor foreground = theme.color(!enabled ? ColorRole::secondary : isSelected() ? ColorRole::accent : ColorRole::primary);
    const QColor resting = enabled && isSelected() ? theme.color(ColorRole::chosenOptionFill) : QColor(Qt::transparent);
    // A row under the pointer looks as a pressed button does.
    const QColor hovered = enabled ? theme.color(ColorRole::pressedFill) : QColor(Qt::transparent);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style_.paint(painter, rect(), [&](QPainter &face) {
        // At hover progress 0 the row shows its resting fill (transparent unless selected); at 1
        // it shows the pressed fill.
        RoundedShape(rowRect(), cornerRadius).fill(face, Theme::mix(resting, hovered, hoverAnimation_.progress()));
        const QRectF content = rowRect().adjusted(innerPadding, verticalPadding, -innerPadding, -verticalPadding);
        if (isSelected()) {
            Symbol::paint(face, QRectF(content.left(), content.top(), checkmarkWidth, content.height()),
                          QStringLiteral("checkmark"), checkmarkSize, foreground);
        }
        face.setPen(foreground);
        // The title starts after the checkmark column whether or not the checkmark is drawn.
        const QRectF titleRect = content.adjusted(checkmarkWidth + spacing, 0, 0, 0);
        face.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      fontMetrics().elidedText(title_, Qt::ElideRight, int(titleRect.width())));
        // Rows are walked with the arrow keys; the one that Return would choose shows it.
        if (showsFocusRing(this))
            paintFocusRing(face, RoundedShape(rowRect(), cornerRadius), theme);
    });
}

} // namespace velmora
