#pragma once

#include "AppModel.h"
#include "keys/KeyTypes.h"

#include <QString>

#include <optional>
#include <type_traits>

namespace velmora {

// Runs an operation that changes workspace files: refuses it in read-only mode when it writes,
// captures the workspace path and runs the body with it inside the list's busy wrapper. Also picks
// the selection after a list changed. Created by an operation over the model and dropped at its
// end; main thread.
class WorkspaceMutationRunner {
public:
    struct Options {
        // In read-only mode the operation shows the warning and fails with
        // ReadOnlyModeRestrictionError before anything else happens.
        bool requiresWriteAccess = true;
        // Cleared when the operation starts.
        bool resetErrorLine = true;
        bool resetMissingFileFlag = false;
    };

    explicit WorkspaceMutationRunner(AppModel &model)
        : model_(model)
    {
    }

    // The body is a callable taking the captured workspace path and returning a QCoro::Task.
    template<typename Body>
    std::invoke_result_t<Body &, QString> runKeyMutation(Options options, Body body);
    template<typename Body>
    std::invoke_result_t<Body &, QString> runConfigMutation(Options options, Body body);
    template<typename Body>
    std::invoke_result_t<Body &, QString> runKnownHostsMutation(Options options, Body body);

    // The model's operation machinery, for operation bodies outside the model's members.
    [[nodiscard]] bool isCurrentWorkspace(const QString &capturedPath) const
    {
        return model_.isCurrentWorkspace(capturedPath);
    }
    [[nodiscard]] QString validateWorkspaceDirectory(const QString &path) const
    {
        return model_.validateWorkspaceDirectory(path);
    }
    void invalidateConfigHostReachability() { model_.invalidateConfigHostReachability(); }
    QCoro::Task<void> reloadConfigEntries(QString directoryPath) { return model_.reloadConfigEntries(directoryPath); }
    QCoro::Task<void> reloadKnownHostEntries(QString directoryPath)
    {
        return model_.reloadKnownHostEntries(directoryPath);
    }
    // Empty lists and no selection.
    void clearConfigEntries();
    void clearKnownHostEntries();

    // After a removal at this position: the item now there, else the last one, else nothing.
    void selectNextVisibleKey(qint64 deletedIndex);
    // Chooses among all entries in their sort order, also ones a search hides.
    void selectNextConfigEntry(qint64 deletedIndex);
    void selectNextKnownHostEntry(qint64 deletedIndex);
    // Switches the key list first when one is given.
    void restoreSelectedKey(const QString &keyID, std::optional<SSHKeyListKind> listKind);
    // The entry with fallbackID, else the first (or with preferLastHostMatch the last) entry in
    // file order whose host is this host, else the first entry in the current order.
    void restoreSelectedConfigEntry(const std::optional<QString> &host, const std::optional<QString> &fallbackID,
                                    bool preferLastHostMatch);

private:
    void guardWriteAccessIfNeeded(bool requiresWriteAccess);
    [[nodiscard]] static AppModel::OperationResets resets(Options options)
    {
        return { .errorLine = options.resetErrorLine, .missingFileFlag = options.resetMissingFileFlag };
    }

    AppModel &model_;
};

// The bodies keep the model in a local of their own: the runner may be gone once they resume.

template<typename Body>
std::invoke_result_t<Body &, QString> WorkspaceMutationRunner::runKeyMutation(Options options, Body body)
{
    AppModel &model = model_;
    guardWriteAccessIfNeeded(options.requiresWriteAccess);
    const QString path = model.sshDirectoryPath();
    co_return co_await model.withKeyOperation(resets(options), [&body, &path] { return body(path); });
}

template<typename Body>
std::invoke_result_t<Body &, QString> WorkspaceMutationRunner::runConfigMutation(Options options, Body body)
{
    AppModel &model = model_;
    guardWriteAccessIfNeeded(options.requiresWriteAccess);
    const QString path = model.sshDirectoryPath();
    co_return co_await model.withConfigOperation(resets(options), [&body, &path] { return body(path); });
}

template<typename Body>
std::invoke_result_t<Body &, QString> WorkspaceMutationRunner::runKnownHostsMutation(Options options, Body body)
{
    AppModel &model = model_;
    guardWriteAccessIfNeeded(options.requiresWriteAccess);
    const QString path = model.sshDirectoryPath();
    co_return co_await model.withKnownHostsOperation(resets(options), [&body, &path] { return body(path); });
}

} // namespace velmora
