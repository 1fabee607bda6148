#pragma once

#include "keys/KeyTypes.h"
#include "kit/lists/IdentifiedListModel.h"

#include <QList>

namespace velmora {

class AppModel;

// The rows of the key list: the model's displayed keys, replaced whenever that list changes, and
// for each whether ssh-agent holds it; a change of the agent's keys repaints only the rows whose
// badge it turns on or off.
class SSHKeyListModel : public IdentifiedListModel<SSHKeyItem> {
public:
    static constexpr int isLoadedInAgentRole = itemRole + 1;

    explicit SSHKeyListModel(AppModel &model, QObject *parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    void reload();
    void followAgent();

    AppModel &model_;
    QList<bool> loadedInAgent_;
};

} // namespace velmora
