#pragma once

#include "kit/panes/AppSidebarPanel.h"

namespace velmora {

class AppListView;
class AppModel;
class ListArea;
class SearchField;
class SortOrderMenu;
class SSHKnownHostEntryListModel;

// The left column of the Known Hosts tab: the number of shown entries over the known_hosts path
// (a click shows the file in the file manager), the refresh and sort tiles, the search field,
// the entry list and "Scan & Add Host Key" at the foot. Everything it shows and writes is the
// model's; loading and load errors are the detail pane's to show.
class SSHKnownHostsSidebar : public AppSidebarPanel {
    Q_OBJECT

public:
    static constexpr int rowSpacing = 2;

    explicit SSHKnownHostsSidebar(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] SidebarRefreshButton *refreshButton() const { return refresh_; }
    [[nodiscard]] SortOrderMenu *sortMenu() const { return sort_; }
    [[nodiscard]] SearchField *searchField() const { return search_; }
    [[nodiscard]] AppListView *listView() const { return view_; }
    [[nodiscard]] SSHKnownHostEntryListModel *rows() const { return rows_; }
    [[nodiscard]] ListArea *listArea() const { return area_; }
    [[nodiscard]] SidebarPrimaryActionButton *scanButton() const { return scan_; }

signals:
    void scanHostRequested();

private:
    AppModel &model_;
    SidebarRefreshButton *refresh_;
    SortOrderMenu *sort_;
    SearchField *search_;
    SSHKnownHostEntryListModel *rows_;
    AppListView *view_;
    ListArea *area_;
    SidebarPrimaryActionButton *scan_;
};

} // namespace velmora
