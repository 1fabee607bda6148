#pragma once

#include "SSHKeySheets.h"
#include "kit/sheets/ActiveSheet.h"
#include "kit/panes/AppSidebarPanel.h"

#include <functional>

namespace velmora {

class AppModel;
class PopoverOptionMenu;
class SearchField;
class SortOrderMenu;
class SSHKeyList;

// The left column of the Keys tab: the number of shown keys over the workspace path (a click
// shows the folder in the file manager), the refresh, list filter and sort tiles, the search
// field, the key list, and "Generate New Key" at the foot. Everything it shows and writes is the
// model's; it keeps only the sheet it has open.
class SSHKeysSidebar : public AppSidebarPanel {
    Q_OBJECT

public:
    // Builds the view of a sheet case; none opens nothing.
    using SheetFactory = std::function<QDialog *(SSHKeysSidebarSheet sheet)>;

    explicit SSHKeysSidebar(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<SSHKeysSidebarSheet> activeSheet() const { return activeSheet_.current(); }
    [[nodiscard]] QDialog *activeSheetDialog() const { return activeSheet_.sheet(); }
    // Replaces the sheets this sidebar builds (for previews and tests).
    void setSheetFactory(SheetFactory factory) { sheetFactory_ = std::move(factory); }

    [[nodiscard]] SidebarRefreshButton *refreshButton() const { return refresh_; }
    [[nodiscard]] PopoverOptionMenu *filterMenu() const { return filter_; }
    [[nodiscard]] SortOrderMenu *sortMenu() const { return sort_; }
    [[nodiscard]] SearchField *searchField() const { return search_; }
    [[nodiscard]] SSHKeyList *keyList() const { return list_; }
    [[nodiscard]] SidebarPrimaryActionButton *generateButton() const { return generate_; }

private:
    void presentSheet(SSHKeysSidebarSheet sheet);
    [[nodiscard]] QDialog *makeSheet(SSHKeysSidebarSheet sheet);

    AppModel &model_;
    SidebarRefreshButton *refresh_;
    PopoverOptionMenu *filter_;
    SortOrderMenu *sort_;
    SearchField *search_;
    SSHKeyList *list_;
    SidebarPrimaryActionButton *generate_;
    ActiveSheet<SSHKeysSidebarSheet> activeSheet_ { this };
    SheetFactory sheetFactory_;
};

} // namespace velmora
