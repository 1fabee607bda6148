/*
 * Wraps an AppListView in a ListArea that swaps the rows for loading, error or empty states. The
 * rows come from SSHKeyListModel and are drawn by SSHKeyRowDelegate. bindListSelection keeps the
 * view's current row and the model's selectedKeyID in step both ways. showState recomputes the
 * area's state whenever the key list's state or the displayed keys change.
 */
#include "SSHKeyList.h"

#include "AppModel.h"
#include "SSHKeyListModel.h"
#include "SSHKeyRowDelegate.h"
#include "kit/lists/ListArea.h"
#include "kit/lists/ListSelection.h"

#include <QVBoxLayout>

namespace velmora {

SSHKeyList::SSHKeyList(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , rows_(new SSHKeyListModel(model, this))
    , view_(new AppListView(rowSpacing))
    , area_(new ListArea(QStringLiteral("Loading SSH keys..."), QStringLiteral("Unable to Load SSH Keys"), view_))
{
    view_->setObjectName(QStringLiteral("keyList"));
    view_->setAccessibleName(QStringLiteral("SSH keys"));
    // The delegate is parented to the view, so it is destroyed with the view.
    view_->setItemDelegate(new SSHKeyRowDelegate(view_));
    view_->setModel(rows_);
    // Binds by key id through the model's getter, change signal and setter, so selecting in the
    // view and selecting in code both end up in AppModel.
    bindListSelection(view_, rows_, &model_, &AppModel::selectedKeyID, &AppModel::selectedKeyIDChanged,
                      &AppModel::setSelectedKeyID);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);

    // Both the load state and the displayed set can change what the area shows, so either one
    // triggers a refresh.
    connect(&model_.keyList(), &WorkspaceListBase::stateChanged, this, &SSHKeyList::showState);
    connect(&model_, &AppModel::displayedKeysChanged, this, &SSHKeyList::showState);
    showState();
}

void SSHKeyList::showState()
{
    // stateFor combines the list's load state with whether any key is displayed, and the model's
    // error text goes with it for the error state.
    area_->setState(ListArea::stateFor(model_.keyList().state(), !model_.displayedKeys().isEmpty()),
                    model_.keyErrorMessage());
}

} // namespace velmora
