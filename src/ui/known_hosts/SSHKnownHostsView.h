#pragma once

#include "known_hosts/SSHKnownHostEntry.h"
#include "kit/sheets/ActiveSheet.h"
#include "kit/feedback/AppEmptyStateView.h"

#include <QWidget>

namespace velmora {

class AppModel;
class SSHKnownHostDetailView;
class SSHKnownHostsSidebar;

// The sheet the Known Hosts tab shows: the removal of one entry, or a scan.
enum class SSHKnownHostsSheet { deleteEntry, scan };

// The Known Hosts tab: the entry sidebar beside the detail pane, and their two sheets; the
// removal sheet is dismissed when a reload no longer has its entry. It loads known_hosts when it
// comes on screen and again when the workspace changes while it is shown, unless the model has it
// already; everything else lives in the model and outlasts the tab.
class SSHKnownHostsView : public QWidget {
    Q_OBJECT

public:
    explicit SSHKnownHostsView(AppModel &model, QWidget *parent = nullptr);

    // What the detail pane shows while no entry is: loading, the error, the missing file with
    // its create button, a prompt to select, or that the file is empty.
    [[nodiscard]] AppEmptyStateContent detailEmptyState() const;

    [[nodiscard]] SSHKnownHostsSidebar *sidebar() const { return sidebar_; }
    [[nodiscard]] SSHKnownHostDetailView *detail() const { return detail_; }
    [[nodiscard]] std::optional<SSHKnownHostsSheet> activeSheet() const { return activeSheet_.current(); }
    [[nodiscard]] QDialog *activeSheetDialog() const { return activeSheet_.sheet(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadKnownHostsIfNeeded();

    AppModel &model_;
    SSHKnownHostsSidebar *sidebar_;
    SSHKnownHostDetailView *detail_;
    ActiveSheet<SSHKnownHostsSheet> activeSheet_ { this };
};

} // namespace velmora
