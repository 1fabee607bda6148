#pragma once

#include "kit/panes/AppSidebarPanel.h"

namespace velmora {

class AppModel;
class SearchField;
class SortOrderMenu;
class SSHConfigEntryList;
class SSHConfigEntryListModel;

// The tile that starts a reachability check of every host. While a check runs it is disabled,
// faded and shows no hover, and its tool-tip says the check is running.
class SidebarHostCheckButton : public ToolbarIconButton {
    Q_OBJECT

public:
    explicit SidebarHostCheckButton(QWidget *parent = nullptr);

    [[nodiscard]] bool isChecking() const { return checking_; }
    void setChecking(bool checking);

protected:
    [[nodiscard]] bool showsHover() const override { return isHovered() && !checking_; }

private:
    bool checking_ = false;
};

// The left panel of the Config tab: the number of hosts shown, the config file's path, refresh,
// reachability check and sort, the search field, the host list and "Add Host Entry".
class SSHConfigSidebar : public AppSidebarPanel {
    Q_OBJECT

public:
    SSHConfigSidebar(AppModel &model, SSHConfigEntryListModel &rows, QWidget *parent = nullptr);

    [[nodiscard]] SSHConfigEntryList *list() const { return list_; }

signals:
    void addHostRequested();

private:
    void updatePath();

    AppModel &model_;
    SSHConfigEntryList *list_;
};

} // namespace velmora
