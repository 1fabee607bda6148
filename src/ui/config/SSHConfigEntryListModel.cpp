/*
 * Feeds the host list from the model's displayed config entries, reloading them whenever that list
 * changes. It also appends each host's current reachability to the row's accessible text.
 */
#include "SSHConfigEntryListModel.h"

#include "AppModel.h"
#include "SSHConfigRowDelegate.h"

namespace velmora {

SSHConfigEntryListModel::SSHConfigEntryListModel(AppModel &model, QObject *parent)
    : IdentifiedListModel<SSHConfigEntry>([](const SSHConfigEntry &entry) { return entry.effectiveHost(); }, parent)
    , model_(model)
{
    const auto reload = [this] { setItems(model_.configList().displayed()); };
    reload();
    connect(&model_, &AppModel::displayedConfigEntriesChanged, this, reload);
}

QVariant SSHConfigEntryListModel::data(const QModelIndex &index, int role) const
{
    QVariant value = IdentifiedListModel<SSHConfigEntry>::data(index, role);
    // Every role except accessible text, and any invalid value, passes through unchanged.
    if (role != Qt::AccessibleTextRole || !value.isValid())
        return value;
    const auto status = model_.configHostStatuses().constFind(item(index.row()).id());
    // A host with no status yet keeps its plain text, with no status phrase appended.
    if (status == model_.configHostStatuses().constEnd())
        return value;
    return value.toString() + QStringLiteral(", ") + SSHConfigRowDelegate::helpText(*status);
}

} // namespace velmora
