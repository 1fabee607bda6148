#pragma once

#include "config/SSHConfigEntry.h"
#include "kit/feedback/AppEmptyStateView.h"
#include "kit/panes/Divider.h"

#include <QWidget>

#include <optional>

class QStackedWidget;

namespace velmora {

class VerticalScrollArea;

// The right-hand pane of the Config tab: the shown Host block's title, one row per line of the
// block (Host, HostName, User and IdentityFile values copyable) and its actions; without an entry,
// the empty state the tab chooses. Every button only reports the entry it was pressed for.
class SSHConfigDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int detailLabelWidth = 180;

    explicit SSHConfigDetailView(QWidget *parent = nullptr);

    // What the pane needs across for any Host block.
    [[nodiscard]] static ContentWidths widths();

    [[nodiscard]] const std::optional<SSHConfigEntry> &entry() const { return entry_; }
    // Rebuilds the form only when the entry differs from the one shown.
    void setEntry(std::optional<SSHConfigEntry> entry);
    void setEmptyState(AppEmptyStateContent content);
    [[nodiscard]] AppEmptyStateView *emptyStateView() const { return emptyState_; }

signals:
    void connectRequested(const SSHConfigEntry &entry);
    void copyCommandRequested(const SSHConfigEntry &entry);
    void deployKeyRequested(const SSHConfigEntry &entry);
    void editRequested(const SSHConfigEntry &entry);
    void deleteRequested(const SSHConfigEntry &entry);

private:
    // The form of an entry, its buttons reporting to `receiver` (none when the form is measured).
    [[nodiscard]] static QWidget *makeForm(const SSHConfigEntry &entry, SSHConfigDetailView *receiver);

    std::optional<SSHConfigEntry> entry_;
    QStackedWidget *pages_;
    AppEmptyStateView *emptyState_;
    VerticalScrollArea *scrollArea_;
};

} // namespace velmora
