#include "SSHConfigEntryListModel.h"

#include "AppModel.h"

namespace velmora {

SSHConfigEntryListModel::SSHConfigEntryListModel(AppModel &model, QObject *parent)
    : IdentifiedListModel<SSHConfigEntry>([](const SSHConfigEntry &entry) { return entry.effectiveHost(); }, parent)
{
    const auto reload = [this, &model] { setItems(model.displayedConfigEntries()); };
    reload();
    connect(&model, &AppModel::displayedConfigEntriesChanged, this, reload);
}

} // namespace velmora
