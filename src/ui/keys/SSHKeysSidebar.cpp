/*
 * Assembles the Keys sidebar from shared sidebar parts and keeps it in step with the AppModel in
 * both directions. Model signals drive small show lambdas that rewrite the title, path, reveal
 * state, loading state and search text. Each lambda also runs once at construction for the current
 * values. User actions on the menus, search field and buttons write back to the model, and the
 * filter and search only do so when the value differs. Key generation, the one sheet it opens, is
 * built on demand by makeSheet or by an injected factory.
 */
#include "SSHKeysSidebar.h"

#include "AppModel.h"
#include "GenerateSSHKeyView.h"
#include "SSHKeyList.h"
#include "config/SSHWorkspacePath.h"
#include "kit/text/LocaleFormats.h"
#include "kit/controls/PopoverOptionMenu.h"
#include "kit/controls/SearchField.h"
#include "kit/controls/SortOrderMenu.h"


namespace velmora {

namespace {

// The two key lists with their unfiltered sizes, asked when the popover opens.
PopoverOptionMenu *makeFilterMenu(AppModel &model)
{
    auto *menu = new PopoverOptionMenu(QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("keyListKind"),
                                       QStringLiteral("Filter SSH keys"), QStringLiteral("Filter SSH keys"));
    // Both callbacks capture the model by reference, so the model must outlive the menu.
    menu->setOptions(
        [&model] {
            return QList<AppFormMenuItem> {
                formMenuItem(QStringLiteral("Pairs (%1)").arg(formattedCount(model.keys().size())),
                             SSHKeyListKind::completePairs),
                formMenuItem(QStringLiteral("Other (%1)").arg(formattedCount(model.otherKeys().size())),
                             SSHKeyListKind::otherKeys),
            };
        },
        [&model] { return formVariant(model.selectedKeyList()); });
    // The current list chosen again writes nothing: a write re-picks the selection, which would
    // drop a key that the search hides.
    QObject::connect(menu, &PopoverOptionMenu::chosen, &model, [&model](const QVariant &value) {
        // A value that does not convert to SSHKeyListKind is ignored.
        const auto kind = formValue<SSHKeyListKind>(value);
        if (kind && *kind != model.selectedKeyList())
            model.setSelectedKeyList(*kind);
    });
    return menu;
}

} // namespace

SSHKeysSidebar::SSHKeysSidebar(AppModel &model, QWidget *parent)
    : AppSidebarPanel(parent)
    , model_(model)
    , refresh_(new SidebarRefreshButton(QStringLiteral("Refresh SSH keys from the selected directory"),
                                        QStringLiteral("Refresh SSH keys")))
    , filter_(makeFilterMenu(model))
    , sort_(new SortOrderMenu(QStringLiteral("Sort SSH keys"), QStringLiteral("Sort SSH keys")))
    , search_(new SearchField(QStringLiteral("Search keys...")))
    , list_(new SSHKeyList(model))
    , generate_(new SidebarPrimaryActionButton(QStringLiteral("Generate New Key"), QStringLiteral("plus.circle.fill"),
                                               QStringLiteral("Generate a new private and public SSH key pair")))
{
    // Object names give each control a fixed name to be found by.
    refresh_->setObjectName(QStringLiteral("refreshKeys"));
    filter_->setObjectName(QStringLiteral("filterKeys"));
    sort_->setObjectName(QStringLiteral("sortKeys"));
    search_->setObjectName(QStringLiteral("searchKeys"));
    generate_->setObjectName(QStringLiteral("generateKey"));

    setRevealHelp(QStringLiteral("Show SSH directory in the file manager"));
    addTrailingAction(refresh_);
    addTrailingAction(filter_);
    addTrailingAction(sort_);

    setSearchAndList(search_, list_);
    setFooter(generate_);

    const auto showTitle = [this] {
        // The count is the displayed, filtered number of keys, with the singular or plural word
        // chosen by countTitle.
        setTitle(countTitle(model_.displayedKeys().size(), QStringLiteral("key"), QStringLiteral("keys")));
    };
    const auto showPath = [this] { setPath(SSHWorkspacePath::displayPath(model_.sshDirectoryPath())); };
    const auto showRevealable = [this] { setCanRevealPath(model_.canRevealSSHDirectoryInFinder()); };
    const auto showLoading = [this] {
        refresh_->setLoading(model_.isLoadingKeys());
        // Generating is disabled while keys load, in step with the refresh button's loading state.
        generate_->setEnabled(!model_.isLoadingKeys());
    };
    const auto showSearch = [this] { search_->setText(model_.searchText()); };
    connect(&model_, &AppModel::displayedKeysChanged, this, showTitle);
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, showPath);
    connect(&model_, &AppModel::canRevealSSHDirectoryChanged, this, showRevealable);
    connect(&model_, &AppModel::isLoadingKeysChanged, this, showLoading);
    connect(&model_, &AppModel::searchTextChanged, this, showSearch);
    // Each show lambda runs once now, so the sidebar starts with the model's current state instead
    // of waiting for the first change signal.
    showTitle();
    showPath();
    showRevealable();
    showLoading();
    showSearch();

    bindSortOrderMenu<SSHKeySortOrder>(sort_, &model_, &AppModel::keySortOrder, &AppModel::setKeySortOrder);
    connect(search_, &SearchField::textEdited, this, [this](const QString &text) {
        // Text equal to the model's is not written back, so the model only hears real changes.
        if (text != model_.searchText())
            model_.setSearchText(text);
    });
    connect(this, &AppSidebarPanel::revealPathRequested, this, [this] { model_.revealSSHDirectoryInFinder(); });
    connect(refresh_, &QAbstractButton::clicked, this, [this] { model_.loadKeys(); });
    connect(generate_, &QAbstractButton::clicked, this, [this] { presentSheet(SSHKeysSidebarSheet::generateKey); });
}

void SSHKeysSidebar::presentSheet(SSHKeysSidebarSheet sheet)
{
    // An injected factory takes priority over makeSheet; activeSheet_ is given the sheet case and
    // a builder for its dialog.
    activeSheet_.present(sheet, [&] { return sheetFactory_ ? sheetFactory_(sheet) : makeSheet(sheet); });
}

QDialog *SSHKeysSidebar::makeSheet(SSHKeysSidebarSheet sheet)
{
    // A plain model pointer is captured instead of this, so the sheet's callbacks only reach the
    // model.
    AppModel *model = &model_;
    const auto shownPath = [model] { return SSHWorkspacePath::displayPath(model->sshDirectoryPath()); };
    switch (sheet) {
    case SSHKeysSidebarSheet::generateKey: {
        auto *generate = new GenerateSSHKeyView(
            shownPath(), [model](QString name) { return model->availableKeyName(name); },
            [model](SSHKeyGenerationRequest request) { return model->generateKey(request); });
        // The connection uses generate as its context, so it ends when that sheet is destroyed. A
        // workspace change while the sheet is open updates the path it shows.
        connect(model, &AppModel::sshDirectoryPathChanged, generate,
                [generate, shownPath] { generate->setSSHDirectoryPath(shownPath()); });
        return generate;
    }
    }
    // Reached only for a value outside the listed cases; the caller then gets null.
    return nullptr;
}

} // namespace velmora
