/*
 * Paints a compact text button in the accent colour, sized to its caption-font title plus 7 pixels
 * of padding on each side and 3 above and below. Its face, drawn through the shared toolbar button
 * style, is a capsule whose faint accent fill fades in with hover. Clicks only count inside that
 * capsule.
 */
#include "kit/controls/AppInlineButton.h"

#include "kit/look/FocusRing.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Theme.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 3;

} // namespace

AppInlineButton::AppInlineButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , title_(title)
    , hover_(this)
    , hoverAnimation_(this)
    , style_(this)
{
    setAccessibleName(title_);
    QFont caption = fontFor(FontRole::caption);
    caption.setWeight(QFont::Medium);
    setFont(caption);
    setFocusPolicy(Qt::TabFocus);
    // A fixed size policy keeps the button at its size hint, so layouts never stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&hover_, &HoverTracker::hoveredChanged, &hoverAnimation_, &StateAnimation::setOn);
}

void AppInlineButton::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    setAccessibleName(title_);
    updateGeometry();
    update();
}

QSize AppInlineButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // A 60-pixel title in a 14-pixel-high font asks for 74 by 20 pixels.
    return { metrics.horizontalAdvance(title_) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding };
}

// Presses in the corners outside the capsule's rounded ends do not trigger the button.
bool AppInlineButton::hitButton(const QPoint &pos) const { return RoundedShape::capsule(rect()).path().contains(pos); }

void AppInlineButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    // Disabled, the hover target is transparent, so no fill appears at any hover progress.
    const QColor hovered = isEnabled() ? theme.color(ColorRole::accentFill, 0.12) : QColor(Qt::transparent);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style_.paint(painter, rect(), [&](QPainter &face) {
        RoundedShape::capsule(rect()).fill(face, Theme::mix(Qt::transparent, hovered, hoverAnimation_.progress()));
        face.setPen(theme.color(isEnabled() ? ColorRole::accent : ColorRole::secondary));
        face.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, title_);
        if (showsFocusRing(this))
            paintFocusRing(face, RoundedShape::capsule(rect()), theme);
    });
}

} // namespace velmora
