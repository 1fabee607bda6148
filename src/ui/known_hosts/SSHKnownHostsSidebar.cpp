/*
 * Builds the left-hand panel of the Known Hosts tab and keeps it in step with the app model. The
 * list rows come from the entry list model, while the title, list state, path, reveal action,
 * loading state and search text each have a small lambda that runs once at start and again on the
 * model's matching signal. User actions go back to the model: sorting, search edits, refresh,
 * reveal, and list selection. The scan button only emits scanHostRequested.
 */
#include "SSHKnownHostsSidebar.h"

#include "AppModel.h"
#include "SSHKnownHostEntryListModel.h"
#include "SSHKnownHostRowDelegate.h"
#include "config/SSHWorkspacePath.h"
#include "kit/text/LocaleFormats.h"
#include "kit/lists/AppListView.h"
#include "kit/lists/ListArea.h"
#include "kit/lists/ListSelection.h"
#include "kit/controls/SearchField.h"
#include "kit/controls/SortOrderMenu.h"

namespace velmora {

SSHKnownHostsSidebar::SSHKnownHostsSidebar(AppModel &model, QWidget *parent)
    : AppSidebarPanel(parent)
    , model_(model)
    , refresh_(new SidebarRefreshButton(QStringLiteral("Refresh known_hosts from disk"),
                                        QStringLiteral("Refresh known_hosts")))
    , sort_(new SortOrderMenu(QStringLiteral("Sort known hosts"), QStringLiteral("Sort known hosts")))
    , search_(new SearchField(QStringLiteral("Search hosts or SHA256...")))
    , rows_(new SSHKnownHostEntryListModel(model, this))
    , view_(new AppListView(rowSpacing))
    // No spinner and no error here: the detail pane shows both.
    , area_(new ListArea({}, {}, view_))
    , scan_(new SidebarPrimaryActionButton(QStringLiteral("Scan & Add Host Key"), QStringLiteral("plus.circle.fill"),
                                           QStringLiteral("Fetch and add a server's public host key using ssh-keyscan")))
{
    refresh_->setObjectName(QStringLiteral("refreshKnownHosts"));
    sort_->setObjectName(QStringLiteral("sortKnownHosts"));
    search_->setObjectName(QStringLiteral("searchKnownHosts"));
    view_->setObjectName(QStringLiteral("knownHostList"));
    view_->setAccessibleName(QStringLiteral("Known hosts"));
    scan_->setObjectName(QStringLiteral("scanKnownHost"));

    // The delegate is parented to the view so that it is deleted with it.
    view_->setItemDelegate(new SSHKnownHostRowDelegate(view_));
    view_->setModel(rows_);
    // Ties the view's selection to the model's selected entry ID in both directions, through the
    // model's getter, change signal and setter.
    bindListSelection(view_, rows_, &model_, &AppModel::selectedKnownHostEntryID,
                      &AppModel::selectedKnownHostEntryIDChanged, &AppModel::setSelectedKnownHostEntryID);

    setRevealHelp(QStringLiteral("Show known_hosts in the file manager"));
    addTrailingAction(refresh_);
    addTrailingAction(sort_);

    setSearchAndList(search_, area_);
    setFooter(scan_);

    const auto showEntries = [this] {
        // countTitle is given the singular and plural nouns to pair with the row count.
        setTitle(countTitle(rows_->rowCount(), QStringLiteral("entry"), QStringLiteral("entries")));
        // Loading and error are passed as false and none because the detail pane shows those; the
        // empty state is chosen when there are no rows or the file is missing.
        area_->setState(ListArea::stateFor(false, std::nullopt,
                                           rows_->rowCount() == 0 || model_.isKnownHostsFileMissing()));
    };
    const auto showPath = [this] {
        setPath(SSHWorkspacePath::knownHostsDisplayPath(model_.sshDirectoryPath()));
    };
    const auto showRevealable = [this] { setCanRevealPath(model_.canRevealSSHDirectoryInFinder()); };
    const auto showLoading = [this] {
        refresh_->setLoading(model_.isLoadingKnownHosts());
        scan_->setEnabled(!model_.isLoadingKnownHosts());
    };
    const auto showSearch = [this] { search_->setText(model_.knownHostsSearchText()); };
    connect(rows_, &QAbstractItemModel::modelReset, this, showEntries);
    connect(&model_, &AppModel::isKnownHostsFileMissingChanged, this, showEntries);
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, showPath);
    connect(&model_, &AppModel::canRevealSSHDirectoryChanged, this, showRevealable);
    connect(&model_, &AppModel::isLoadingKnownHostsChanged, this, showLoading);
    connect(&model_, &AppModel::knownHostsSearchTextChanged, this, showSearch);
    // Each lambda runs once now because the signals report only later changes.
    showEntries();
    showPath();
    showRevealable();
    showLoading();
    showSearch();

    bindSortOrderMenu<SSHKnownHostSortOrder>(sort_, &model_, &AppModel::knownHostsSortOrder,
                                             &AppModel::setKnownHostsSortOrder);
    connect(search_, &SearchField::textEdited, this, [this](const QString &text) {
        // Only an edit that differs from the model's text is written back, so the model is never
        // told about text it already holds.
        if (text != model_.knownHostsSearchText())
            model_.setKnownHostsSearchText(text);
    });
    connect(this, &AppSidebarPanel::revealPathRequested, this, [this] { model_.revealKnownHostsInFinder(); });
    connect(refresh_, &QAbstractButton::clicked, this, [this] { model_.loadKnownHosts(); });
    // The panel does not scan by itself; it forwards the click as scanHostRequested for its owner
    // to handle.
    connect(scan_, &QAbstractButton::clicked, this, &SSHKnownHostsSidebar::scanHostRequested);
}


} // namespace velmora
