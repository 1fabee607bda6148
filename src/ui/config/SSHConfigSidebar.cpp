/*
 * Builds the Config tab's sidebar and its host-check button. Each control starts from the model's
 * current value, follows the model's change signals and sends user actions back as model calls.
 * The title tracks the row model's resets, and the path line tracks both the SSH directory and
 * whether it can be revealed. Sort and search write to the model only when the value differs from
 * its current one.
 */
#include "SSHConfigSidebar.h"

#include "AppModel.h"
#include "SSHConfigEntryList.h"
#include "SSHConfigEntryListModel.h"
#include "config/SSHWorkspacePath.h"
#include "kit/text/LocaleFormats.h"
#include "kit/forms/AppFormMenuItem.h"
#include "kit/controls/SearchField.h"
#include "kit/controls/SortOrderMenu.h"

#include <QGraphicsOpacityEffect>

namespace velmora {

namespace {

// Opacity of the fade on the check button while a check runs.
constexpr qreal checkingOpacity = 0.45;

} // namespace

SidebarHostCheckButton::SidebarHostCheckButton(QWidget *parent)
    : ToolbarIconButton(QStringLiteral("dot.radiowaves.left.and.right"), parent)
{
    setObjectName(QStringLiteral("configCheckHostsButton"));
    setToolTip(QStringLiteral("Check SSH host reachability"));
    setAccessibleName(QStringLiteral("Check SSH host reachability"));
}

void SidebarHostCheckButton::setChecking(bool checking)
{
    // A repeated value returns early, so no second fade effect is made.
    if (checking == checking_)
        return;
    checking_ = checking;
    // Disabled so a click cannot start another check while one runs.
    setEnabled(!checking);
    setToolTip(checking ? QStringLiteral("Checking SSH host reachability") : QStringLiteral("Check SSH host reachability"));
    if (checking) {
        // The widget owns the effect it is given and deletes the one it had; setting nullptr below
        // deletes the fade.
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(checkingOpacity);
        setGraphicsEffect(fade);
    } else {
        setGraphicsEffect(nullptr);
    }
    // Repaints at once so the hover look, which showsHover ties to checking_, changes with the
    // state.
    update();
}


SSHConfigSidebar::SSHConfigSidebar(AppModel &model, SSHConfigEntryListModel &rows, QWidget *parent)
    : AppSidebarPanel(parent)
    , model_(model)
    , list_(new SSHConfigEntryList(model, rows))
{
    setObjectName(QStringLiteral("configSidebar"));
    setRevealHelp(QStringLiteral("Show SSH config in the file manager"));
    connect(this, &AppSidebarPanel::revealPathRequested, &model_, [this] { model_.revealConfigInFinder(); });

    // The title reads the adapter's row count, counting one host as "host" and any other count as
    // "hosts".
    const auto showCount = [this, &rows] {
        setTitle(countTitle(rows.rowCount(), QStringLiteral("host"), QStringLiteral("hosts")));
    };
    // Run once so the title is right before the first reset.
    showCount();
    connect(&rows, &QAbstractItemModel::modelReset, this, showCount);
    updatePath();
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, &SSHConfigSidebar::updatePath);
    connect(&model_, &AppModel::canRevealSSHDirectoryChanged, this, &SSHConfigSidebar::updatePath);

    auto *refresh = new SidebarRefreshButton(QStringLiteral("Refresh SSH config from disk"),
                                             QStringLiteral("Refresh SSH config"));
    refresh->setObjectName(QStringLiteral("configRefreshButton"));
    // Each button starts from the model's current state and then follows its change signal.
    refresh->setLoading(model_.isLoadingConfig());
    connect(&model_, &AppModel::isLoadingConfigChanged, refresh, [this, refresh] {
        refresh->setLoading(model_.isLoadingConfig());
    });
    connect(refresh, &QAbstractButton::clicked, &model_, [this] { model_.loadConfig(); });
    addTrailingAction(refresh);

    auto *check = new SidebarHostCheckButton;
    check->setChecking(model_.isCheckingConfigHosts());
    connect(&model_, &AppModel::isCheckingConfigHostsChanged, check, [this, check] {
        check->setChecking(model_.isCheckingConfigHosts());
    });
    connect(check, &QAbstractButton::clicked, &model_, [this] { model_.checkConfigHostReachability(); });
    addTrailingAction(check);

    auto *sort = new SortOrderMenu(QStringLiteral("Sort SSH config hosts"), QStringLiteral("Sort SSH config hosts"));
    sort->setObjectName(QStringLiteral("configSortMenu"));
    // Both the items and the current order are passed as functions rather than fixed values.
    sort->setOptions([] { return formMenuItems<SSHConfigSortOrder>(); },
                     [this] { return formVariant(model_.configSortOrder()); });
    // Choosing the current order again would re-sort every block for nothing.
    connect(sort, &SortOrderMenu::chosen, &model_, [this](const QVariant &value) {
        if (const auto order = formValue<SSHConfigSortOrder>(value); order && *order != model_.configSortOrder())
            model_.setConfigSortOrder(*order);
    });
    addTrailingAction(sort);

    auto *search = new SearchField(QStringLiteral("Search hosts..."));
    search->setObjectName(QStringLiteral("configSearchField"));
    search->setText(model_.configSearchText());
    connect(&model_, &AppModel::configSearchTextChanged, search, [this, search] {
        search->setText(model_.configSearchText());
    });
    connect(search, &SearchField::textEdited, &model_, [this](const QString &text) {
        // Skipping an unchanged text keeps the model from being told to search again for what it
        // already holds.
        if (text != model_.configSearchText())
            model_.setConfigSearchText(text);
    });
    setSearchAndList(search, list_);

    auto *add = new SidebarPrimaryActionButton(QStringLiteral("Add Host Entry"), QStringLiteral("plus.circle.fill"),
                                               QStringLiteral("Append a Host block to SSH config"));
    add->setObjectName(QStringLiteral("configAddHostButton"));
    // Adding a Host block needs a config file, so the button is off while it is missing.
    add->setEnabled(!model_.isConfigFileMissing());
    connect(&model_, &AppModel::isConfigFileMissingChanged, add, [this, add] {
        add->setEnabled(!model_.isConfigFileMissing());
    });
    // Forwards as the sidebar's own signal; what happens on Add is left to whoever connects to it.
    connect(add, &QAbstractButton::clicked, this, &SSHConfigSidebar::addHostRequested);
    setFooter(add);
}

void SSHConfigSidebar::updatePath()
{
    // Path and reveal ability are both refreshed whichever of the two model signals fired.
    setPath(SSHWorkspacePath::configDisplayPath(model_.sshDirectoryPath()));
    setCanRevealPath(model_.canRevealSSHDirectoryInFinder());
}

} // namespace velmora
