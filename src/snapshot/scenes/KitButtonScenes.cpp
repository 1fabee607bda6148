// The kit's buttons, toolbar tile and search field, in each of their states.

#include "SceneWidgets.h"
#include "SnapshotScene.h"

#include "kit/controls/AppButton.h"
#include "kit/controls/AppInlineButton.h"
#include "kit/controls/AppPopoverOptionButton.h"
#include "kit/controls/SearchField.h"
#include "kit/controls/ToolbarIcon.h"

#include <QHBoxLayout>

namespace velmora::snapshot {

namespace {

// Pairs a tone with a label so all three tones can be walked in one loop.
struct NamedTone {
    const char *name;
    AppButtonTone tone;
};

// Drives the first three rows of appButtons, one row per tone, in this order.
constexpr NamedTone tones[] = {
    { "secondary", AppButtonTone::secondary },
    { "primary", AppButtonTone::primary },
    { "destructive", AppButtonTone::destructive },
};

// Gives each tone its own symbol name; the empty string after the switch is reached only for a
// value outside the three listed tones.
const char *symbolOf(AppButtonTone tone)
{
    switch (tone) {
    case AppButtonTone::secondary:
        return "doc.on.doc";
    case AppButtonTone::primary:
        return "terminal";
    case AppButtonTone::destructive:
        return "trash";
    }
    return "";
}

// Every tone button reads "Copy Entry"; only the symbol, tone and enabled state vary.
AppButton *toneButton(AppButtonTone tone, bool enabled = true)
{
    // The symbol name from symbolOf becomes the button's symbol string.
    auto *button = new AppButton(QStringLiteral("Copy Entry"), QString::fromLatin1(symbolOf(tone)), tone);
    button->setEnabled(enabled);
    return button;
}

// Every tone, enabled and disabled, with and without a symbol; two buttons sharing a row; long
// titles that shrink and then are cut.
QWidget *appButtons()
{
    QList<QWidget *> rows;
    for (const auto &[name, tone] : tones) {
        // Each row holds a Cancel button without a symbol, then the tone's button enabled and
        // disabled.
        auto *plain = new AppButton(QStringLiteral("Cancel"), std::nullopt, tone);
        auto *disabled = toneButton(tone, false);
        rows.append(sceneRow({ plain, toneButton(tone), disabled }));
    }
    auto *shared = new QWidget;
    // Zero margins and a fixed 420 width, with both buttons added at stretch 1, so after the 10
    // spacing they share the width equally.
    shared->setFixedWidth(420);
    auto *sharedRow = new QHBoxLayout(shared);
    sharedRow->setContentsMargins(0, 0, 0, 0);
    sharedRow->setSpacing(10);
    sharedRow->addWidget(new AppButton(QStringLiteral("Copy Full Entry"), QStringLiteral("doc.on.doc"), AppButtonTone::primary, true), 1);
    sharedRow->addWidget(new AppButton(QStringLiteral("Remove from known_hosts"), QStringLiteral("trash"),
                                       AppButtonTone::destructive, true), 1);
    rows.append(shared);

    const QString longTitle = QStringLiteral("Deploy Public Key (ssh-copy-id)");
    auto *shrunk = new AppButton(longTitle, QStringLiteral("paperplane"));
    // Twelve pixels under its own size hint, a little short of what the title needs; the second
    // copy is held to a fixed 150.
    shrunk->setFixedWidth(shrunk->sizeHint().width() - 12);
    auto *cut = new AppButton(longTitle, QStringLiteral("paperplane"));
    cut->setFixedWidth(150);
    rows.append(sceneRow({ shrunk, cut }));
    return sceneColumn(rows, 12);
}

// Named "button" so the hover, press and focus entries can aim their poses at it by that object
// name.
QWidget *singleButton(AppButtonTone tone) { return named(QStringLiteral("button"), toneButton(tone)); }

QWidget *popoverOptions()
{
    // Four options with only the last one selected and a spacing of 2; the second is named
    // "hovered" for the hover and press entries.
    auto *list = sceneColumn({ new AppPopoverOptionButton(QStringLiteral("Name A-Z"), false),
                               named(QStringLiteral("hovered"), new AppPopoverOptionButton(QStringLiteral("Name Z-A"), false)),
                               new AppPopoverOptionButton(QStringLiteral("Created Oldest First"), false),
                               new AppPopoverOptionButton(QStringLiteral("Created Newest First"), true) },
                             2);
    auto *disabled = new AppPopoverOptionButton(QStringLiteral("Unavailable choice"), false);
    disabled->setEnabled(false);
    // The disabled option is appended through the column's layout after sceneColumn has built it,
    // and the layout then gets 6 above and below.
    list->layout()->addWidget(disabled);
    list->layout()->setContentsMargins(0, 6, 0, 6);
    list->setFixedWidth(190);
    return list;
}

QWidget *inlineButtons()
{
    auto *disabled = new AppInlineButton(QStringLiteral("Use default"));
    disabled->setEnabled(false);
    // Only the enabled button is named, so the hover entry aims at it.
    return sceneRow({ named(QStringLiteral("button"), new AppInlineButton(QStringLiteral("Use default"))), disabled });
}

QWidget *toolbarTiles()
{
    // The disabled tile has its own name so the disabled-hover entry can pose over it.
    auto *disabled = named(QStringLiteral("disabled"), new ToolbarIconButton(QStringLiteral("arrow.up.arrow.down")));
    disabled->setEnabled(false);
    return sceneRow({ named(QStringLiteral("tile"), new ToolbarIconButton(QStringLiteral("arrow.clockwise"))),
                      new ToolbarIconButton(QStringLiteral("line.3.horizontal.decrease.circle")), disabled });
}

QWidget *searchFields()
{
    // The second field gets typed text; the first is left empty and carries the pose name "field".
    auto *filled = new SearchField(QStringLiteral("Search hosts"));
    filled->setText(QStringLiteral("prod"));
    auto *column = sceneColumn({ named(QStringLiteral("field"), new SearchField(QStringLiteral("Search keys"))), filled });
    column->setFixedWidth(320);
    return column;
}

// The string after each pose matches an object name set by named above, such as "button",
// "hovered" or "tile".
const SceneRegistration registration {
    { "kit", "app-button", appButtons },
    { "kit", "app-button-secondary-hover", [] { return singleButton(AppButtonTone::secondary); }, Pose::hover, "button" },
    { "kit", "app-button-secondary-press", [] { return singleButton(AppButtonTone::secondary); }, Pose::press, "button" },
    { "kit", "app-button-primary-hover", [] { return singleButton(AppButtonTone::primary); }, Pose::hover, "button" },
    { "kit", "app-button-primary-press", [] { return singleButton(AppButtonTone::primary); }, Pose::press, "button" },
    { "kit", "app-button-destructive-hover", [] { return singleButton(AppButtonTone::destructive); }, Pose::hover, "button" },
    { "kit", "app-button-destructive-press", [] { return singleButton(AppButtonTone::destructive); }, Pose::press, "button" },
    { "kit", "app-button-focus", [] { return singleButton(AppButtonTone::secondary); }, Pose::focus, "button" },
    { "kit", "app-button-primary-focus", [] { return singleButton(AppButtonTone::primary); }, Pose::focus, "button" },
    { "kit", "popover-options", popoverOptions },
    { "kit", "popover-options-hover", popoverOptions, Pose::hover, "hovered" },
    { "kit", "popover-options-press", popoverOptions, Pose::press, "hovered" },
    { "kit", "inline-button", inlineButtons },
    { "kit", "inline-button-hover", inlineButtons, Pose::hover, "button" },
    { "kit", "toolbar-icon", toolbarTiles },
    { "kit", "toolbar-icon-hover", toolbarTiles, Pose::hover, "tile" },
    { "kit", "toolbar-icon-press", toolbarTiles, Pose::press, "tile" },
    { "kit", "toolbar-icon-disabled-hover", toolbarTiles, Pose::hover, "disabled" },
    { "kit", "search-field", searchFields },
    { "kit", "search-field-hover", searchFields, Pose::hover, "field" },
    { "kit", "search-field-focus", searchFields, Pose::focus, "field" },
};

} // namespace

} // namespace velmora::snapshot
