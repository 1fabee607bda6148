#pragma once

#include "AppModel.h"
#include "ItemID.h"
#include "common/TextRules.h"
#include "config/PreferenceValues.h"

#include <algorithm>
#include <concepts>

namespace velmora {

// What an operation's body works with: the workspace the operation started in, the list it works
// on, the storages, and the steps bodies share. The operation framework makes one when the
// operation starts, after the read-only check and inside the list's busy counter; a body takes it
// by value, so it holds what it needs across its waits (the model must outlive its operations).
template<typename List>
class AppModel::OperationContext {
public:
    using Rows = typename List::Rows;

    // The workspace the operation started in, which its work is about.
    [[nodiscard]] const QString &path() const { return path_; }
    // The list the operation works on; its setters are the model's (error line, missing file,
    // selection).
    [[nodiscard]] List &list() const { return *list_; }
    [[nodiscard]] AppModel &model() const { return *model_; }
    [[nodiscard]] SSHKeyStorageManaging &keyStorage() const { return *keyStorage_; }
    [[nodiscard]] SSHConfigStorageManaging &configStorage() const { return *configStorage_; }
    [[nodiscard]] SSHKnownHostsStorageManaging &knownHostsStorage() const { return *knownHostsStorage_; }

    // Whether the workspace is still the one the operation started in: after a switch the rest of
    // the operation belongs to the old one and changes nothing.
    [[nodiscard]] bool isCurrent() const { return model_->isCurrentWorkspace(path_); }
    // Checks the operation's workspace folder, throwing SSHWorkspaceDirectoryError when it cannot
    // be used; returns whether the path it normalises to is still the workspace.
    bool validateWorkspace() const { return model_->isCurrentWorkspace(model_->validateWorkspaceDirectory(path_)); }

    // Fetches the list from the workspace and stores it sorted, unless the workspace changed
    // meanwhile; the selection is not touched. Failures are the service's, and change nothing.
    [[nodiscard]] QCoro::Task<void> reload() const
    {
        if constexpr (std::same_as<List, KeyList>)
            return model_->reloadKeyInventory(path_);
        else if constexpr (std::same_as<List, ConfigList>)
            return model_->reloadConfigEntries(path_);
        else
            return model_->reloadKnownHostEntries(path_);
    }
    // No items and no selection.
    void clear() const
    {
        if constexpr (std::same_as<List, KeyList>)
            model_->assignKeyInventory({}, {});
        else if constexpr (std::same_as<List, ConfigList>)
            model_->assignConfigEntries({});
        else
            model_->assignKnownHostEntries({});
        list_->setSelectedID(std::nullopt);
    }
    // After a removal at this position among these items: the item now there, else the last one,
    // else nothing.
    void selectNear(const Rows &items, qint64 position) const
    {
        list_->setSelectedID(items.isEmpty() ? std::nullopt
                                             : std::optional<QString>(itemID(items.at(
                                                 std::clamp<qint64>(position, 0, items.size() - 1)))));
    }

    // Reloads the keys after a change. A failure in the current workspace is a failed load: it
    // empties the key lists, clears the selection and sets the error line "<failurePrefix>:
    // <description>" (the description alone without a prefix) before it is passed on; after a
    // workspace switch both the result and a failure are dropped silently.
    [[nodiscard]] QCoro::Task<void> reloadAsLoad(QString failurePrefix) const
        requires std::same_as<List, KeyList>
    {
        return model_->reloadKeyInventoryAsLoad(path_, std::move(failurePrefix));
    }
    // The same, then selects the key with this id when it is displayed, else the first displayed one.
    [[nodiscard]] QCoro::Task<void> reloadSelecting(QString keyID, QString failurePrefix) const
        requires std::same_as<List, KeyList>
    {
        return model_->reloadKeyInventoryPreservingSelection(std::move(keyID), path_, std::move(failurePrefix));
    }
    // Shows the key list first when one is given.
    void selectKey(const QString &keyID, std::optional<SSHKeyListKind> listKind) const
        requires std::same_as<List, KeyList>
    {
        if (listKind)
            model_->setSelectedKeyList(*listKind);
        list_->selectShownOrFirst(keyID);
    }

    // The entry with fallbackID, else the first (or with preferLastHostMatch the last) entry in
    // file order whose host is this host, else the first entry in the current order. Chosen
    // among all entries, also ones a search hides.
    void restoreSelection(const std::optional<QString> &host, const std::optional<QString> &fallbackID,
                          bool preferLastHostMatch) const
        requires std::same_as<List, ConfigList>
    {
        const Rows &fileOrder = list_->fileOrder();
        if (fallbackID && fileOrder.positionOf(*fallbackID)) {
            list_->setSelectedID(fallbackID);
            return;
        }
        if (host) {
            std::optional<QString> match;
            for (const SSHConfigEntry &entry : fileOrder.items()) {
                if (text::canonicallyEqual(entry.host(), *host)) {
                    match = entry.id();
                    if (!preferLastHostMatch)
                        break;
                }
            }
            if (match) {
                list_->setSelectedID(match);
                return;
            }
        }
        selectNear(list_->sorted(), 0);
    }
    // Stops any running check and forgets every status: they belong to the blocks as they were.
    void forgetReachability() const
        requires std::same_as<List, ConfigList>
    {
        model_->invalidateConfigHostReachability();
    }

private:
    friend class AppModel;

    OperationContext(AppModel &model, List &list)
        : model_(&model)
        , list_(&list)
        , path_(model.sshDirectoryPath_)
        , keyStorage_(model.keyStorage_)
        , configStorage_(model.configStorage_)
        , knownHostsStorage_(model.knownHostsStorage_)
    {
    }

    AppModel *model_;
    List *list_;
    QString path_;
    // Shared, so that a storage call in progress keeps its service.
    std::shared_ptr<SSHKeyStorageManaging> keyStorage_;
    std::shared_ptr<SSHConfigStorageManaging> configStorage_;
    std::shared_ptr<SSHKnownHostsStorageManaging> knownHostsStorage_;
};

template<typename List, typename Body>
std::invoke_result_t<Body &, AppModel::OperationContext<List>> AppModel::runOperation(List &list, OperationRules rules,
                                                                                      Body body)
{
    if (rules.requiresWriteAccess && isReadOnlyModeEnabled_) {
        rejectReadOnlyModeMutation();
        std::exception_ptr refusal =
            std::make_exception_ptr(ReadOnlyModeRestrictionError(ReadOnlyModeRestrictionError::Kind::unavailable));
        markFailureReported(refusal);
        std::rethrow_exception(refusal);
    }
    const WorkspaceListBase::Operation busy(list);
    if (rules.resetErrorLine)
        list.setErrorMessage(std::nullopt);
    if (rules.resetMissingFileFlag)
        list.setFileMissing(false);
    co_return co_await body(contextFor(list));
}

} // namespace velmora
