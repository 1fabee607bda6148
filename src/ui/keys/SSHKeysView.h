#pragma once

#include "kit/feedback/AppEmptyStateView.h"
#include "kit/panes/Divider.h"

#include <QWidget>

namespace velmora {

class AppModel;
class SSHKeyDetailView;
class SSHKeysSidebar;

// The Keys tab: the key sidebar beside the key detail pane. It loads the workspace's keys when it
// comes on screen and again when the workspace changes while it is shown, unless the model has
// them already; everything else lives in the model and outlasts the tab.
class SSHKeysView : public QWidget {
    Q_OBJECT

public:
    explicit SSHKeysView(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] static ContentWidths widths();

    // What the detail pane shows while no key is: loading, the key error, or a prompt to select.
    [[nodiscard]] AppEmptyStateContent keyDetailEmptyState() const;

    [[nodiscard]] SSHKeysSidebar *sidebar() const { return sidebar_; }
    [[nodiscard]] SSHKeyDetailView *detail() const { return detail_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadKeysIfNeeded();

    AppModel &model_;
    SSHKeysSidebar *sidebar_;
    SSHKeyDetailView *detail_;
};

} // namespace velmora
