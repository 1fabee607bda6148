#pragma once

#include "common/Enumeration.h"
#include "kit/forms/AppFormMenuItem.h"
#include "kit/controls/PopoverOptionMenu.h"

#include <QPointer>

#include <functional>

namespace velmora {

// The sort tile of a sidebar's header: its popover lists every sort order.
class SortOrderMenu : public PopoverOptionMenu {
    Q_OBJECT

public:
    SortOrderMenu(const QString &help, const QString &accessibilityLabel, QWidget *parent = nullptr);
};

// Lists the cases of E by title and writes the chosen one through the setter, also when it is
// the current one.
template<SortOrderOption E, typename Object, typename Getter, typename Setter>
void bindSortOrderMenu(SortOrderMenu *menu, Object *object, Getter getter, Setter setter)
{
    const QPointer<Object> target(object);
    menu->setOptions([] { return formMenuItems<E>(); },
                     [target, getter] { return target ? formVariant<E>(std::invoke(getter, target.data())) : QVariant(); });
    QObject::connect(menu, &SortOrderMenu::chosen, object, [object, setter](const QVariant &value) {
        if (const auto order = formValue<E>(value))
            std::invoke(setter, object, *order);
    });
}

} // namespace velmora
