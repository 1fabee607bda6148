// The kit's form controls (text fields, pull-down pickers and menus, icon buttons, switches and
// the pop-up picker) in each of their states.

#include "SceneWidgets.h"
#include "SnapshotScene.h"

#include "kit/forms/AppFormMenuButton.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/controls/AppFormPlainIconButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/controls/AppPopupPicker.h"
#include "kit/controls/AppSwitch.h"
#include "keys/KeyTypes.h"

#include <QLabel>

namespace velmora::snapshot {

namespace {

// Returns the same pointer with its concrete type, so a call can wrap a constructor inline and the
// result can still be passed on as, for example, an AppFormMenuPicker.
template<typename W>
W *disabled(W *widget)
{
    widget->setEnabled(false);
    return widget;
}

// Fixes the width and returns the typed pointer, so calls like sized(width, disabled(...)) can be
// nested.
template<typename W>
W *sized(int width, W *widget)
{
    widget->setFixedWidth(width);
    return widget;
}

// Four text fields in one 280 px column: empty and named "empty" for the focus pose, filled,
// secure with its text masked, and disabled.
QWidget *textFields()
{
    auto *filled = new AppFormTextField(QStringLiteral("Value"));
    filled->setText(QStringLiteral("git@example.com"));
    auto *secure = new AppFormTextField(QStringLiteral("Passphrase"), AppFormTextField::InputMode::secure);
    secure->setText(QStringLiteral("correct horse"));
    // The field is disabled before its text is set, so the scene shows text in a field that cannot
    // be edited.
    auto *off = disabled(new AppFormTextField(QStringLiteral("Value")));
    off->setText(QStringLiteral("Disabled text"));
    return sized(280, sceneColumn({ named(QStringLiteral("empty"), new AppFormTextField(QStringLiteral("Host alias"))),
                                    filled, secure, off }));
}

// Each item's value is a number of seconds (30, 60, 120, 300), with 0 for the "Disabled" title;
// pickers select items by these values.
QList<AppFormMenuItem> delayItems()
{
    return { { QStringLiteral("Disabled"), 0 }, { QStringLiteral("30 seconds"), 30 }, { QStringLiteral("1 minute"), 60 },
             { QStringLiteral("2 minutes"), 120 }, { QStringLiteral("5 minutes"), 300 } };
}

// The items are moved into the picker, which then selects the entry whose value equals
// `selection`. For example, picker(128, 60) shows "1 minute", while picker(128, 45) matches none
// of 0, 30, 60, 120 or 300.
AppFormMenuPicker *picker(int width, const QVariant &selection, QList<AppFormMenuItem> items = delayItems())
{
    auto *control = sized(width, new AppFormMenuPicker(std::move(items), QStringLiteral("Choose a delay")));
    control->setSelection(selection);
    return control;
}

// The values are plain strings "a", "b" and "c"; the second title contains an ampersand and
// spaces, and it is the longest of the three.
QList<AppFormMenuItem> keyItems()
{
    return { { QStringLiteral("~/.ssh/id_ed25519"), QStringLiteral("a") },
             { QStringLiteral("~/.ssh/work & personal/id_rsa"), QStringLiteral("b") },
             { QStringLiteral("~/.ssh/deploy"), QStringLiteral("c") } };
}

// Pickers (chosen, long title cut before its chevron, a value outside the items, disabled), the
// titled menu with and without a symbol, and the icon menu, enabled and disabled.
QWidget *menus()
{
    // Selecting "b" gives the picker the longest title in the list at 128 px.
    auto *longTitle = picker(128, QStringLiteral("b"), keyItems());
    return sceneColumn({
        sceneRow({ named(QStringLiteral("picker"), picker(128, 60)), longTitle, picker(128, 45), disabled(picker(128, 300)) }),
        sceneRow({ named(QStringLiteral("menuButton"),
                         sized(190, new AppFormMenuButton(QStringLiteral("Add Property"), QStringLiteral("plus.circle"),
                                                          keyItems(), QStringLiteral("Add SSH config property")))),
                   sized(150, new AppFormMenuButton(QStringLiteral("Without symbol"), {}, keyItems())),
                   named(QStringLiteral("iconMenu"),
                         sized(64, new AppFormIconMenuButton(QStringLiteral("key.horizontal"), keyItems(),
                                                             QStringLiteral("Select loaded private key path")))),
                   disabled(sized(64, new AppFormIconMenuButton(QStringLiteral("key.horizontal"), keyItems()))) }),
    });
}

// The open-popup pose gets its own factory with a single wider picker named "picker", so the
// opened list isn't drawn among the other menus.
QWidget *openPicker()
{
    return named(QStringLiteral("picker"), picker(160, QStringLiteral("b"), keyItems()));
}

// Only the first button is named, for the hover and press poses; the third button is disabled. 6
// is passed as sceneRow's second argument.
QWidget *plainIconButtons()
{
    return sceneRow({ named(QStringLiteral("remove"), new AppFormPlainIconButton(QStringLiteral("minus.circle"),
                                                                                 QStringLiteral("Remove property"))),
                      new AppFormPlainIconButton(QStringLiteral("chevron.up"), QStringLiteral("Move property up")),
                      disabled(new AppFormPlainIconButton(QStringLiteral("chevron.down"), QStringLiteral("Move property down"))) },
                    6);
}

// The checked state is set before the enabled state, and the switch is enabled unless the caller
// asks for it not to be.
AppSwitch *toggle(bool on, bool enabled = true)
{
    auto *control = new AppSwitch;
    control->setChecked(on);
    control->setEnabled(enabled);
    return control;
}

// All four combinations of on/off and enabled/disabled; only the two enabled switches are named,
// because focus poses target only them.
QWidget *switches()
{
    return sceneRow({ named(QStringLiteral("off"), toggle(false)), named(QStringLiteral("on"), toggle(true)),
                      toggle(false, false), toggle(true, false) });
}

// One picker built from just a title and the SSHKeyGenerationType items, and one that also passes
// 260 and true and starts with the rsa item selected.
QWidget *popupPickers()
{
    auto *natural = new AppPopupPicker(QStringLiteral("Key type"), formMenuItems<SSHKeyGenerationType>());
    natural->setObjectName(QStringLiteral("natural"));
    auto *fixed = new AppPopupPicker(QStringLiteral("Key type"), formMenuItems<SSHKeyGenerationType>(), 260, true);
    fixed->setSelection(formVariant(SSHKeyGenerationType::rsa));
    return sceneColumn({ natural, fixed });
}

// Several poses reuse the menus factory and differ only in which named widget they act on, while
// the open picker uses openPicker's single control.
const SceneRegistration registration {
    { "kit", "form-text-field", textFields },
    { "kit", "form-text-field-focus", textFields, Pose::focus, "empty" },
    { "kit", "form-menus", menus },
    { "kit", "form-menu-picker-hover", menus, Pose::hover, "picker" },
    { "kit", "form-menu-picker-open", openPicker, Pose::openPopup, "picker" },
    { "kit", "form-menu-picker-focus", menus, Pose::focus, "picker" },
    { "kit", "form-menu-button-open", menus, Pose::openPopup, "menuButton" },
    { "kit", "form-icon-menu-hover", menus, Pose::hover, "iconMenu" },
    { "kit", "form-plain-icon-button", plainIconButtons },
    { "kit", "form-plain-icon-button-hover", plainIconButtons, Pose::hover, "remove" },
    { "kit", "form-plain-icon-button-press", plainIconButtons, Pose::press, "remove" },
    { "kit", "switch", switches },
    { "kit", "switch-focus", switches, Pose::focus, "off" },
    { "kit", "switch-on-focus", switches, Pose::focus, "on" },
    { "kit", "popup-picker", popupPickers },
    { "kit", "popup-picker-open", popupPickers, Pose::openPopup, "popup" },
    { "kit", "popup-picker-focus", popupPickers, Pose::focus, "popup" },
};

} // namespace

} // namespace velmora::snapshot
