#pragma once

#include "known_hosts/SSHKnownHostEntry.h"
#include "kit/lists/IdentifiedListModel.h"

namespace velmora {

class AppModel;

// The rows of the Known Hosts list: one copy of the model's displayed entries, replaced only
// when that list changes (a load, a sort or a search); selecting, hovering and scrolling never
// rebuild it, which matters with a hundred thousand lines.
class SSHKnownHostEntryListModel : public IdentifiedListModel<SSHKnownHostEntry> {
public:
    explicit SSHKnownHostEntryListModel(AppModel &model, QObject *parent = nullptr);

private:
    void reload();

    AppModel &model_;
};

} // namespace velmora
