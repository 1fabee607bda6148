/*
 * Offers a menu of backup counts, from Off through SSHConfigBackupLimit::maximum, and ties the
 * picked count to the model's config backup limit.
 */
#include "settings/SSHConfigBackupsCard.h"

#include "AppModel.h"
#include "kit/forms/FormBindings.h"
#include "settings/SettingRow.h"

namespace velmora {

namespace {

// Zero reads as "Off"; any other count reads as its number, so 3 gives "3".
QString backupLimitTitle(int limit) { return limit == 0 ? QStringLiteral("Off") : QString::number(limit); }

QWidget *content(AppModel &model)
{
    QList<AppFormMenuItem> items;
    // The bound is inclusive, so the picker lists maximum + 1 entries with 0 first. Each entry's
    // value is the count itself, which is what the binding reads and writes.
    for (int limit = 0; limit <= SSHConfigBackupLimit::maximum; ++limit)
        items.append(formMenuItem(backupLimitTitle(limit), limit));
    auto *picker = new AppFormMenuPicker(items, QStringLiteral("Choose how many config backups to keep"));
    picker->setObjectName(QStringLiteral("configBackupLimitPicker"));
    bindPicker(picker, &model, &AppModel::configBackupLimit, &AppModel::setConfigBackupLimit,
                      &AppModel::configBackupLimitChanged);
    return new SettingRow(QStringLiteral("SSH Config Backups"),
                          QStringLiteral("Keep incremental copies next to the config file before each overwrite."),
                          picker);
}

} // namespace

SSHConfigBackupsCard::SSHConfigBackupsCard(AppModel &model, QWidget *parent)
    : SettingsCard(QStringLiteral("clock.arrow.circlepath"), content(model), parent)
{
}

} // namespace velmora
