#pragma once

#include "known_hosts/SSHKnownHostEntry.h"
#include "kit/sheets/AppSheetDialog.h"

namespace velmora {

// Asks before one line is removed from known_hosts, naming the line, its key type and its
// fingerprint. The removal is the tab's action, which names the entry.
class DeleteSSHKnownHostView : public AppSheetDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 460;

    DeleteSSHKnownHostView(const SSHKnownHostEntry &entry, Operation onDelete, QWidget *parent = nullptr);

    // "This removes line <n> (<type> — <fingerprint>) from known_hosts so …"
    [[nodiscard]] static QString explanation(const SSHKnownHostEntry &entry);

protected:
    [[nodiscard]] Operation submitOperation() override { return onDelete_; }

private:
    Operation onDelete_;
};

} // namespace velmora
