/*
 * Paints the square icon tile of the small toolbar buttons and wraps it in a fixed-size button.
 * ToolbarIcon is a plain value built for each paint from the button's state. ToolbarIconButton
 * builds one from its symbol and hover look in every paintEvent, lets its AppToolbarButtonStyle
 * draw it, then adds the focus ring around the same tile rectangle. Hit testing uses the tile's
 * rounded outline, so the corners outside the rounding do not press the button.
 */
#include "kit/controls/ToolbarIcon.h"

#include "kit/look/FocusRing.h"
#include "kit/look/OpacityLayer.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"

#include <QPainter>

namespace velmora {

QRectF ToolbarIcon::tileRect(const QRectF &bounds) const
{
    // Centres a size×size square on bounds, whatever the size of bounds; with the default 28 and
    // bounds (0,0,28,28) it is (0,0,28,28).
    return { bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size };
}

void ToolbarIcon::paint(QPainter &painter, const QRectF &bounds, const Theme &theme, bool isEnabled) const
{
    const bool active = isHovered || isPressed;
    const QColor foreground = theme.color(isEnabled && active ? ColorRole::primary : ColorRole::secondary);
    const QColor background = !isEnabled ? theme.color(ColorRole::controlBackground, 0.5)
        : isPressed                       ? theme.color(ColorRole::pressedFill)
        : isHovered                       ? theme.color(ColorRole::hoverFill)
                                          : theme.color(ColorRole::controlBackground);
    const QColor border = theme.color(ColorRole::separator, !isEnabled ? 0.2 : active ? 0.58 : 0.34);

    const QRectF tile = tileRect(bounds);
    // Drawing in one layer at 0.48 when disabled fades fill, border and symbol together instead of
    // letting them overlap translucently.
    paintInLayer(painter, tile.toAlignedRect(), isEnabled ? 1.0 : 0.48, [&](QPainter &p) {
        p.save();
        if (isPressed && isEnabled) {
            // Scales to 96% about the tile's own centre while pressed; translating to the centre
            // first keeps the tile from drifting towards the top-left.
            p.translate(tile.center());
            p.scale(0.96, 0.96);
            p.translate(-tile.center());
        }
        const RoundedShape shape(tile, cornerRadius);
        shape.fill(p, background);
        shape.strokeInside(p, border);
        Symbol::paint(p, tile, systemName, qRound(iconSize), foreground);
        p.restore();
    });
}

ToolbarIconButton::ToolbarIconButton(const QString &systemName, QWidget *parent)
    : QAbstractButton(parent)
    , systemName_(systemName)
    , hover_(this)
    , style_(this)
{
    setFixedSize(28, 28);
    setFocusPolicy(Qt::TabFocus);
}

QSize ToolbarIconButton::sizeHint() const { return { 28, 28 }; }

bool ToolbarIconButton::hitButton(const QPoint &pos) const
{
    // A default ToolbarIcon supplies the corner radius, so the clickable outline follows the same
    // 7-pixel rounding the tile is drawn with.
    return RoundedShape(rect(), ToolbarIcon {}.cornerRadius).path().contains(pos);
}

void ToolbarIconButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    // isPressed is left false in this aggregate; only the symbol and the hover look come from the
    // button.
    const ToolbarIcon icon { systemName_, showsHover() };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    style_.paint(painter, rect(), [&](QPainter &face) { icon.paint(face, rect(), theme, isEnabled()); });
    if (showsFocusRing(this))
        paintFocusRing(painter, RoundedShape(icon.tileRect(rect()), icon.cornerRadius), theme);
}

} // namespace velmora
