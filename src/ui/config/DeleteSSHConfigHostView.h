#pragma once

#include "config/SSHConfigEntry.h"
#include "kit/sheets/AppSheetDialog.h"

namespace velmora {

// Asks before a Host block is removed from the config file. The removal is the tab's action,
// which names the entry.
class DeleteSSHConfigHostView : public AppSheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 420;

    DeleteSSHConfigHostView(const SSHConfigEntry &entry, Operation onDelete, QWidget *parent = nullptr);

protected:
    [[nodiscard]] Operation submitOperation() override { return onDelete_; }

private:
    Operation onDelete_;
};

} // namespace velmora
