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
    // Opens the sheet for the case unless one is open.
    void present(SSHConfigSheet sheet);

    // The delete sheet's action: selects the entry, and deletes its block only when the model
    // then has that very entry selected; otherwise nothing is deleted and hostBlockNotFound is
    // thrown.
    static QCoro::Task<void> deleteEntry(QPointer<AppModel> model, SSHConfigEntry entry);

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
    // The sheet for a case, or none while that sheet is not built yet.
    [[nodiscard]] QDialog *makeSheet(const SSHConfigSheet &sheet);

    AppModel &model_;
    SSHConfigEntryListModel *rows_;
    SSHConfigSidebar *sidebar_;
    SSHConfigDetailView *detail_;
    ActiveSheet<SSHConfigSheet> activeSheet_;
};

} // namespace velmora
