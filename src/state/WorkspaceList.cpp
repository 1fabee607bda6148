/*
 * Keeps the shared list state consistent: each setter stores through assign, which emits that
 * field's signal only on a change, then recomputes what depends on it, with refreshState deriving
 * the one ListState from the operation count, error, missing flag and items.
 */
#include "WorkspaceList.h"

#include <algorithm>

namespace velmora {

WorkspaceListBase::WorkspaceListBase(QObject *parent)
    : QObject(parent)
{
}

void WorkspaceListBase::setErrorMessage(std::optional<QString> message)
{
    // While the state is already failed, a new error text leaves state_ unchanged and refreshState
    // would not emit, so stateChanged is sent here to show the new text, for example when "A"
    // becomes "B".
    if (assign(errorMessage_, std::move(message), &WorkspaceListBase::errorMessageChanged) && state_ == ListState::failed
        && errorMessage_) {
        // Another failure: the same state with another text.
        emit stateChanged();
    }
    refreshState();
}

void WorkspaceListBase::setFileMissing(bool missing)
{
    assign(isFileMissing_, missing, &WorkspaceListBase::isFileMissingChanged);
    refreshState();
}

void WorkspaceListBase::setLoadedDirectoryPath(std::optional<QString> path)
{
    assign(loadedDirectoryPath_, std::move(path), &WorkspaceListBase::loadedDirectoryPathChanged);
}

void WorkspaceListBase::setSearchText(QString text)
{
    assign(searchText_, std::move(text), &WorkspaceListBase::searchTextChanged);
    // Displayed comes first because the selected item is looked up among the displayed ones.
    refreshDisplayed();
    refreshSelected();
}

void WorkspaceListBase::setSelectedID(std::optional<QString> id)
{
    assign(selectedID_, std::move(id), &WorkspaceListBase::selectedIDChanged);
    refreshSelected();
}

void WorkspaceListBase::stepOperationCount(qint64 step)
{
    // Clamped at 0: a count of 0 with a step of -1 stays 0, and isLoading stays false.
    assign(activeOperationCount_, std::max<qint64>(activeOperationCount_ + step, 0),
           &WorkspaceListBase::activeOperationCountChanged);
    assign(isLoading_, activeOperationCount_ > 0, &WorkspaceListBase::isLoadingChanged);
    refreshState();
}

void WorkspaceListBase::refreshState()
{
    ListState state = ListState::ready;
    if (isLoading_)
        state = ListState::loading;
    else if (errorMessage_)
        state = ListState::failed;
    else if (isFileMissing_)
        state = ListState::missing;
    else if (holdsNoItems())
        state = ListState::empty;
    assign(state_, state, &WorkspaceListBase::stateChanged);
}

} // namespace velmora
