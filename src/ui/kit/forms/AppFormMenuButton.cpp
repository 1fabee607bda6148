/*
 * Builds the two menu buttons over AppFormMenuControl, one labelled by a title and symbol, the
 * other by a symbol alone, each given its label, items and help.
 */
#include "kit/forms/AppFormMenuButton.h"

namespace velmora {

AppFormMenuButton::AppFormMenuButton(const QString &title, const QString &systemImage, QList<AppFormMenuItem> items,
                                     const QString &help, QWidget *parent)
    : AppFormMenuControl(LabelKind::titled, parent)
{
    setLabel(title, systemImage);
    setItems(std::move(items));
    setHelp(help);
}

// Help, when present, names the control for accessibility; otherwise the visible title does.
void AppFormMenuButton::updateAccessibleName() { setAccessibleName(help().isEmpty() ? labelTitle() : help()); }

AppFormIconMenuButton::AppFormIconMenuButton(const QString &leadingSystemImage, QList<AppFormMenuItem> items,
                                             const QString &help, QWidget *parent)
    : AppFormMenuControl(LabelKind::icon, parent)
{
    setLabel({}, leadingSystemImage);
    setItems(std::move(items));
    setHelp(help);
}

// The icon variant has no title, so it falls back to the symbol name.
void AppFormIconMenuButton::updateAccessibleName() { setAccessibleName(help().isEmpty() ? labelSymbol() : help()); }

} // namespace velmora
