#pragma once

#include "kit/forms/AppFormMenuItem.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/controls/AppPopupPicker.h"
#include "kit/controls/AppSwitch.h"

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>

namespace velmora {

// Two-way bindings between a form control and a value of an object (usually the application
// model), named by its getter, its setter and its change signal (nullptr when the value has none):
//
//     bindSwitch(toggle, model, &AppModel::isReadOnlyModeEnabled, &AppModel::setReadOnlyModeEnabled,
//                &AppModel::isReadOnlyModeEnabledChanged);
//
// The control shows the value at once and whenever the signal says it changed, and it is updated
// only when what it shows differs. A user's change calls the setter only when it differs from the
// object's value (the model persists every assignment), then shows the value the object kept (a
// setter may clamp it). The connections end with the control or the object.

namespace formbinding {

template<typename Object, typename Getter>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<Getter &, const Object *>>;

template<typename Object, typename Getter, typename Signal, typename Show>
void follow(QObject *control, Object *object, Getter getter, Signal changed, Show show)
{
    show(std::invoke(getter, object));
    if constexpr (!std::is_null_pointer_v<Signal>)
        QObject::connect(object, changed, control, [object, getter, show] { show(std::invoke(getter, object)); });
}

template<typename Control, typename ControlSignal, typename Object, typename Getter, typename Setter, typename Signal,
         typename Show, typename Read>
void bind(Control *control, ControlSignal edited, Object *object, Getter getter, Setter setter, Signal changed, Show show,
          Read read)
{
    follow(control, object, getter, changed, show);
    QObject::connect(control, edited, object, [object, getter, setter, show, read](const auto &input) {
        if (const auto value = read(input)) {
            if (std::invoke(getter, object) != *value)
                std::invoke(setter, object, *value);
            show(std::invoke(getter, object));
        }
    });
}

} // namespace formbinding

template<typename Object, typename Getter, typename Setter, typename Signal>
void bindTextField(AppFormTextField *field, Object *object, Getter getter, Setter setter, Signal changed)
{
    formbinding::bind(
        field, &AppFormTextField::textEdited, object, getter, setter, changed,
        [field](const QString &text) { field->setText(text); },
        [](const QString &text) { return std::optional<QString>(text); });
}

// Follows every change of the switch's state, not only a click: the accessibility "Toggle"
// action and a program's setChecked() change it without one.
template<typename Object, typename Getter, typename Setter, typename Signal>
void bindSwitch(AppSwitch *toggle, Object *object, Getter getter, Setter setter, Signal changed)
{
    // Set while the switch shows the object's value: that change is no user's.
    auto showing = std::make_shared<bool>(false);
    formbinding::bind(
        toggle, &AppSwitch::toggled, object, getter, setter, changed,
        [toggle, showing](bool on) {
            if (toggle->isChecked() == on)
                return;
            *showing = true;
            toggle->setChecked(on);
            *showing = false;
        },
        [showing](bool checked) { return *showing ? std::nullopt : std::optional<bool>(checked); });
}

// For an AppFormMenuPicker or an AppPopupPicker, whose items carry values made by formVariant()
// of the getter's type (formMenuItems<E>() for an enumeration).
template<typename Picker, typename Object, typename Getter, typename Setter, typename Signal>
    requires std::is_same_v<Picker, AppFormMenuPicker> || std::is_same_v<Picker, AppPopupPicker>
void bindPicker(Picker *picker, Object *object, Getter getter, Setter setter, Signal changed)
{
    using T = formbinding::ValueOf<Object, Getter>;
    formbinding::bind(
        picker, &Picker::chosen, object, getter, setter, changed,
        [picker](const T &value) { picker->setSelection(formVariant(value)); },
        [](const QVariant &value) { return formValue<T>(value); });
}

} // namespace velmora
