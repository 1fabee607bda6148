/*
 * Shows a wrapping label in the theme colour for its role. The colour goes into WindowText for the
 * active, inactive and disabled groups, and it is set again whenever the palette changes from
 * outside.
 */
#include "kit/sheets/SheetText.h"

#include "kit/panes/AppSidebarPanel.h"

#include <QEvent>

namespace velmora {

SheetText::SheetText(const QString &text, ColorRole role, QWidget *parent)
    : WrappingLabel(text, parent)
    , role_(role)
{
    appSheetSupportingText(this);
    applyColor();
}

void SheetText::changeEvent(QEvent *event)
{
    // setPalette in applyColor sends this widget its own PaletteChange; applying_ stops that event
    // from recursing.
    if (event->type() == QEvent::PaletteChange && !applying_)
        applyColor();
    WrappingLabel::changeEvent(event);
}

void SheetText::applyColor()
{
    applying_ = true;
    QPalette colors = palette();
    const QColor color = Theme(colors).color(role_);
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        colors.setColor(group, QPalette::WindowText, color);
    setPalette(colors);
    applying_ = false;
}

} // namespace velmora
