#pragma once

#include "common/Enumeration.h"
#include "kit/AppFormMenuItem.h"
#include "kit/AppPopoverOptionButton.h"
#include "kit/AppPopover.h"
#include "kit/ToolbarIcon.h"

#include <QPointer>

#include <functional>

namespace velmora {

// The sort tile of a sidebar's header: a click opens a 190-pixel popover listing every sort order,
// the current one checked, built anew at each opening. Choosing a row signals its value (also the
// current one's) and closes the popover. Up and Down move between rows, Return or Space chooses,
// Escape or a click elsewhere closes it without a choice.
class SortOrderMenu : public ToolbarIconButton {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 190;

    SortOrderMenu(const QString &help, const QString &accessibilityLabel, QWidget *parent = nullptr);

    // The orders in menu order, and the current one; both asked at each opening.
    void setOptions(std::function<QList<AppFormMenuItem>()> options, std::function<QVariant()> current);

    [[nodiscard]] bool isPresented() const { return popover(); }
    // The popover while it is shown.
    [[nodiscard]] AppPopover *popover() const { return popover_ && popover_->isVisible() ? popover_.data() : nullptr; }
    [[nodiscard]] QList<AppPopoverOptionButton *> rows() const;
    void showPopover();

signals:
    void chosen(const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QVariant &value);

    std::function<QList<AppFormMenuItem>()> options_;
    std::function<QVariant()> current_;
    QPointer<AppPopover> popover_;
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
