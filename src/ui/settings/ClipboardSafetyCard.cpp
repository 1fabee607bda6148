/*
 * Builds the clipboard settings card: a menu picker for the clipboard clear delay and a switch for
 * confirming private key copies, stacked in one column. Both controls are bound to AppModel
 * getters and setters, so choosing an item or flipping the switch writes straight to the model.
 */
#include "settings/ClipboardSafetyCard.h"

#include "AppPreferences.h"
#include "AppModel.h"
#include "kit/forms/FormBindings.h"
#include "settings/SettingRow.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

// Gives a few delays their own label; any other value falls back to seconds, e.g. 90 gives "90
// seconds", and 0 reads Disabled.
QString clipboardClearTitle(int seconds)
{
    switch (seconds) {
    case 0:
        return QStringLiteral("Disabled");
    case 60:
        return QStringLiteral("1 minute");
    case 120:
        return QStringLiteral("2 minutes");
    case 300:
        return QStringLiteral("5 minutes");
    default:
        return QString::number(seconds) + QStringLiteral(" seconds");
    }
}

QWidget *clearDelayRow(AppModel &model)
{
    QList<AppFormMenuItem> items;
    // Offers exactly the allowed values from AppPreferences, in their order, and each item carries
    // its seconds as its value.
    for (const int seconds : AppPreferences::allowedClipboardClearSeconds)
        items.append(formMenuItem(clipboardClearTitle(seconds), seconds));
    auto *picker =
        new AppFormMenuPicker(items, QStringLiteral("Choose when private key clipboard copies are cleared"));
    picker->setObjectName(QStringLiteral("clipboardClearPicker"));
    // Read from the preferences on every access; nothing else changes it while Settings is shown.
    bindPicker(picker, &model, &AppModel::clipboardClearSeconds, &AppModel::setClipboardClearSeconds, nullptr);
    return new SettingRow(QStringLiteral("Clipboard Safety"),
                          QStringLiteral("Private key copies are cleared from the clipboard after this delay, unless "
                                         "you've already copied something else. If you quit the app before the timer "
                                         "fires, the clipboard will not be cleared."),
                          picker);
}

QWidget *confirmationRow(AppModel &model)
{
    const QString explanation =
        QStringLiteral("Show a confirmation dialog before placing a private key in the clipboard.");
    auto *toggle = new AppSwitch;
    toggle->setObjectName(QStringLiteral("confirmPrivateKeyCopySwitch"));
    // The same explanation serves as the tooltip and as the row's text.
    toggle->setToolTip(explanation);
    // Bound like the picker: the switch reads confirmPrivateKeyCopy and writes through
    // setConfirmPrivateKeyCopy.
    bindSwitch(toggle, &model, &AppModel::confirmPrivateKeyCopy, &AppModel::setConfirmPrivateKeyCopy, nullptr);
    return new SettingRow(QStringLiteral("Confirm before copying private keys"), explanation, toggle);
}

QWidget *content(AppModel &model)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    // Zero margins leave the inset to SettingsCard; a spacing of 22 separates the two rows.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    layout->addWidget(clearDelayRow(model));
    layout->addWidget(confirmationRow(model));
    return column;
}

} // namespace

ClipboardSafetyCard::ClipboardSafetyCard(AppModel &model, QWidget *parent)
    : SettingsCard(QStringLiteral("clipboard"), content(model), parent)
{
}

} // namespace velmora
