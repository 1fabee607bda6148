// The list tabs' sidebar panel with its header tiles, the sort popover and a sheet's supporting
// paragraph.

#include "SceneWidgets.h"
#include "SnapshotScene.h"

#include "keys/KeyTypes.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/panes/AppSidebarPanel.h"
#include "kit/controls/SearchField.h"
#include "kit/controls/SortOrderMenu.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora::snapshot {

namespace {

// Builds the whole sidebar: header title and path, two trailing actions, a search field above a
// list, and a footer button. `loading` only sets the refresh button's loading state.
QWidget *panel(bool loading)
{
    auto *sidebar = new AppSidebarPanel;
    sidebar->setTitle(QStringLiteral("3 keys"));
    sidebar->setPath(QStringLiteral("~/.ssh/projects/customer-infrastructure/production"));
    sidebar->setCanRevealPath(true);
    sidebar->setRevealHelp(QStringLiteral("Show the SSH folder in the file manager"));

    // The refresh and sort controls are named so that poses can target them as "refresh" and
    // "sort".
    auto *refresh = new SidebarRefreshButton(QStringLiteral("Reload SSH keys"), QStringLiteral("Reload"));
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setLoading(loading);
    sidebar->addTrailingAction(refresh);
    auto *sort = new SortOrderMenu(QStringLiteral("Sort keys"), QStringLiteral("Sort"));
    sort->setObjectName(QStringLiteral("sort"));
    // The menu receives callables instead of values: one returns the sort-order items, and the
    // other returns createdDescending as the current choice.
    sort->setOptions([] { return formMenuItems<SSHKeySortOrder>(); },
                     [] { return formVariant(SSHKeySortOrder::createdDescending); });
    sidebar->addTrailingAction(sort);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SearchField(QStringLiteral("Search keys")));
    auto *list = new QListWidget;
    list->addItems({ QStringLiteral("id_ed25519"), QStringLiteral("deploy_rsa"), QStringLiteral("github") });
    list->setFrameShape(QFrame::NoFrame);
    // A stretch of 1 lets the list take all the height the search field leaves over.
    column->addWidget(list, 1);
    sidebar->setContent(content);
    sidebar->setFooter(new SidebarPrimaryActionButton(QStringLiteral("Generate Key"), QStringLiteral("plus.circle.fill"),
                                                      QStringLiteral("Generate a new SSH key")));
    // A fixed 420 px height keeps every sidebar scene the same size, whatever the list and footer
    // need.
    sidebar->setFixedHeight(420);
    return sidebar;
}

// A 360 px sheet column holding a supporting paragraph wrapped by appSheetSupportingText, followed
// by a text field 12 px below it, so the text can be compared with a form control.
QWidget *supportingText()
{
    auto *sheet = new QWidget;
    sheet->setFixedWidth(360);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(appSheetSupportingText(new QLabel(QStringLiteral(
        "Fetches the host keys that the server offers with ssh-keyscan and appends them to known_hosts. "
        "Check the fingerprints with the server's administrator before you connect."))));
    column->addWidget(new AppFormTextField(QStringLiteral("Host")));
    return sheet;
}

// The loading variant also hovers over the refresh button, so the hover and loading looks appear
// together.
const SceneRegistration registration {
    { "kit", "sidebar-panel", [] { return panel(false); } },
    { "kit", "sidebar-panel-path-hover", [] { return panel(false); }, Pose::hover, "sidebarPath" },
    { "kit", "sidebar-panel-loading", [] { return panel(true); }, Pose::hover, "refresh" },
    { "kit", "sidebar-refresh-hover", [] { return panel(false); }, Pose::hover, "refresh" },
    { "kit", "sort-order-menu-open", [] { return panel(false); }, Pose::openPopup, "sort" },
    { "kit", "sheet-supporting-text", supportingText },
};

} // namespace

} // namespace velmora::snapshot
