/*
 * Paints an 18-pixel borderless icon button whose face goes through the shared toolbar button
 * style. A transparent-to-hover-fill rounded shape fades in with the hover animation, then a
 * centred symbol and, when focused by keyboard, a focus ring are drawn over it.
 */
#include "kit/controls/AppFormPlainIconButton.h"

#include "kit/look/FocusRing.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr int side = 18;
constexpr int symbolFrame = 14;
constexpr int symbolSize = 12;
constexpr qreal cornerRadius = 5;

} // namespace

AppFormPlainIconButton::AppFormPlainIconButton(const QString &systemImage, const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , systemImage_(systemImage)
    , hover_(this)
    , hoverAnimation_(this)
    , style_(this)
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(help);
    // Assistive tools read the help text, falling back to the symbol's name when there is none.
    setAccessibleName(help.isEmpty() ? systemImage : help);
    connect(&hover_, &HoverTracker::hoveredChanged, &hoverAnimation_, &StateAnimation::setOn);
}

QSize AppFormPlainIconButton::sizeHint() const { return { side, side }; }

void AppFormPlainIconButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    const bool enabled = isEnabled();
    const QColor foreground = theme.color(enabled ? ColorRole::primary : ColorRole::disabledSymbol);
    // A disabled button shows no hover fill even while the pointer is over it.
    const qreal hovered = enabled ? hoverAnimation_.progress() : 0.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style_.paint(painter, rect(), [&](QPainter &face) {
        const RoundedShape shape(rect(), cornerRadius);
        shape.fill(face, Theme::mix(QColor(Qt::transparent), theme.color(ColorRole::hoverFill), hovered));
        // An 18-pixel side and a 14-pixel frame give a 2-pixel inset on each side.
        const qreal inset = (side - symbolFrame) / 2.0;
        Symbol::paint(face, QRectF(rect()).adjusted(inset, inset, -inset, -inset), systemImage_, symbolSize, foreground);
        if (showsFocusRing(this))
            paintFocusRing(face, shape, theme);
    });
}

} // namespace velmora
