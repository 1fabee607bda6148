/*
 * Makes the shield-marked card that holds one switch for read-only mode. The switch is handed the
 * model's getter, setter and change signal through bindSwitch.
 */
#include "settings/ReadOnlyModeCard.h"

#include "AppModel.h"
#include "kit/forms/FormBindings.h"
#include "settings/SettingRow.h"

namespace velmora {

namespace {

QWidget *content(AppModel &model)
{
    auto *toggle = new AppSwitch;
    toggle->setObjectName(QStringLiteral("readOnlyModeSwitch"));
    // The tooltip names what stays allowed, while the row's explanation names what is blocked, so
    // the two texts add to each other.
    toggle->setToolTip(
        QStringLiteral("Allow viewing, copying, and creating new key files while blocking destructive file changes."));
    bindSwitch(toggle, &model, &AppModel::isReadOnlyModeEnabled, &AppModel::setReadOnlyModeEnabled,
                      &AppModel::isReadOnlyModeEnabledChanged);
    // SettingRow also sets this title and explanation as the switch's accessible name and
    // description.
    return new SettingRow(QStringLiteral("Read-only"),
                          QStringLiteral("Prevents editing, overwriting, renaming, or deleting existing SSH files."),
                          toggle);
}

} // namespace

ReadOnlyModeCard::ReadOnlyModeCard(AppModel &model, QWidget *parent)
    : SettingsCard(QStringLiteral("shield"), content(model), parent)
{
}

} // namespace velmora
