/*
 * Holds the key list's rows in an IdentifiedListModel keyed by name, with a parallel list of agent
 * flags by row. reload rebuilds both when the displayed keys change. followAgent rechecks only the
 * flags when the agent's fingerprints change and signals just the rows that flipped. data answers
 * the agent role from that list and leaves every other role to the base class.
 */
#include "SSHKeyListModel.h"

#include "AppModel.h"

namespace velmora {

SSHKeyListModel::SSHKeyListModel(AppModel &model, QObject *parent)
    : IdentifiedListModel<SSHKeyItem>([](const SSHKeyItem &key) { return key.name; }, parent)
    , model_(model)
{
    connect(&model_, &AppModel::displayedKeysChanged, this, &SSHKeyListModel::reload);
    connect(&model_, &AppModel::loadedAgentFingerprintsChanged, this, &SSHKeyListModel::followAgent);
    reload();
}

QVariant SSHKeyListModel::data(const QModelIndex &index, int role) const
{
    if (role == isLoadedInAgentRole)
        return index.isValid() && index.row() < loadedInAgent_.size() && loadedInAgent_.at(index.row());
    return IdentifiedListModel<SSHKeyItem>::data(index, role);
}

void SSHKeyListModel::reload()
{
    const QList<SSHKeyItem> &keys = model_.displayedKeys();
    // The flags follow the row order of displayedKeys() and are refilled before setItems replaces
    // the rows.
    loadedInAgent_.clear();
    loadedInAgent_.reserve(keys.size());
    for (const SSHKeyItem &key : keys)
        loadedInAgent_.append(model_.isKeyLoadedInAgent(key));
    setItems(model_.keyList().displayed());
}

void SSHKeyListModel::followAgent()
{
    // If the agent loads one of five listed keys, only that one row gets rowChanged and is
    // repainted.
    for (int row = 0; row < loadedInAgent_.size(); ++row) {
        const bool loaded = model_.isKeyLoadedInAgent(item(row));
        if (loaded != loadedInAgent_.at(row)) {
            loadedInAgent_[row] = loaded;
            rowChanged(row);
        }
    }
}

} // namespace velmora
