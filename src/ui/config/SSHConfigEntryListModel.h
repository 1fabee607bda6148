#pragma once

#include "config/SSHConfigEntry.h"
#include "kit/lists/IdentifiedListModel.h"

namespace velmora {

class AppModel;

// The host list's rows: one copy of the model's displayed Host blocks, found by position or by id,
// taken anew when the displayed list changes, never on a read. Reachability results are not
// announced here: a changed row makes the list lay out every row again, where a status needs no
// more than a repaint of its dot. A screen reader asks for a row's text when it reads it, and
// hears the host with its status as it is then ("web, Host is reachable").
class SSHConfigEntryListModel : public IdentifiedListModel<SSHConfigEntry> {
public:
    explicit SSHConfigEntryListModel(AppModel &model, QObject *parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    AppModel &model_;
};

} // namespace velmora
