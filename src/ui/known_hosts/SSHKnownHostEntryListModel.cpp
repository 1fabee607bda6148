#include "SSHKnownHostEntryListModel.h"

#include "AppModel.h"

namespace velmora {

SSHKnownHostEntryListModel::SSHKnownHostEntryListModel(AppModel &model, QObject *parent)
    : IdentifiedListModel<SSHKnownHostEntry>([](const SSHKnownHostEntry &entry) { return entry.displayHost(); }, parent)
    , model_(model)
{
    // The displayed list is announced after the model has worked it out from the entries, the
    // sort order or the search text; their own signals come before that.
    connect(&model_, &AppModel::displayedKnownHostEntriesChanged, this, &SSHKnownHostEntryListModel::reload);
    reload();
}

void SSHKnownHostEntryListModel::reload() { setItems(model_.knownHostsList().displayed()); }

} // namespace velmora
