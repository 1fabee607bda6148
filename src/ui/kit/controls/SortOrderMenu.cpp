/*
 * Builds the sort tile as a PopoverOptionMenu, passing two fixed strings alongside the caller's
 * help and accessibility label.
 */
#include "kit/controls/SortOrderMenu.h"

namespace velmora {

SortOrderMenu::SortOrderMenu(const QString &help, const QString &accessibilityLabel, QWidget *parent)
    : PopoverOptionMenu(QStringLiteral("arrow.up.arrow.down"), QStringLiteral("sortOrder"), help, accessibilityLabel,
                        parent)
{
}

} // namespace velmora
