#pragma once

#include "SSHConfigSheet.h"
#include "kit/sheets/ActiveSheet.h"
#include "kit/feedback/AppEmptyStateView.h"
#include "kit/panes/Divider.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QDialog;

namespace velmora {

class AppModel;
class SSHConfigDetailView;
class SSHConfigEntryListModel;
class SSHConfigSidebar;

// The Config tab: the host list beside the detail pane. Loads the config when shown and when the
// workspace changes while shown, chooses what the pane says when no host is shown, and routes
// Add, Edit, Delete and Deploy to their sheets.
class SSHConfigView : public QWidget {
    Q_OBJECT

public:
    explicit SSHConfigView(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] static ContentWidths widths();

    // What the detail pane shows without a host: loading, the load error, the missing file (with
    // "Create Config"), a prompt to select a host, or the empty file, the first that applies.
    [[nodiscard]] AppEmptyStateContent detailEmptyState();

    [[nodiscard]] std::optional<SSHConfigSheet> activeSheet() const { return activeSheet_.current(); }
    // Opens the sheet for the case unless one is open. A sheet for an entry is dismissed when a
    // reload no longer has that entry, except the reload of the edit or delete sheet's own press,
    // and when the workspace changes. An edit or delete sheet whose press was refused because its
    // block had changed on disk stays open and says what its next press does: apply the rows to,
    // or delete, the block now listed under the same Host line; when the file holds no such block
    // or several, it says so and changes nothing.
    void present(SSHConfigSheet sheet);

    [[nodiscard]] SSHConfigSidebar *sidebar() const { return sidebar_; }
    [[nodiscard]] SSHConfigDetailView *detail() const { return detail_; }

signals:
    void sheetRequested(const SSHConfigSheet &sheet);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadIfShown();
    void updateDetail();
    void updateEmptyState();
    // Whether the open sheet is the Host block editor or the delete sheet and its press is running.
    [[nodiscard]] bool isSheetChangingItsBlock() const;
    // The sheet for a case, or none while that sheet is not built yet.
    [[nodiscard]] QDialog *makeSheet(const SSHConfigSheet &sheet);

    AppModel &model_;
    SSHConfigEntryListModel *rows_;
    SSHConfigSidebar *sidebar_;
    SSHConfigDetailView *detail_;
    ActiveSheet<SSHConfigSheet> activeSheet_ { this };
};

} // namespace velmora
