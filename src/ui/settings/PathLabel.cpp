/*
 * Sets up a left-eliding selectable line in the monospaced body font with padding, and paints a
 * rounded pill behind it in the theme's quaternary colour.
 */
#include "settings/PathLabel.h"

#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Theme.h"

namespace velmora {

PathLabel::PathLabel(QWidget *parent)
    : SelectableValueLine(Qt::ElideLeft, parent)
{
    setFont(monospacedFontFor(FontRole::body));
    setPadding(10, 7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PathLabel::paintBackground(QPainter &painter)
{
    RoundedShape(rect(), 8).fill(painter, Theme::of(this).color(ColorRole::quaternary));
}

} // namespace velmora
