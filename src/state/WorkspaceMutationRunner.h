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
    explicit WorkspaceMutationRunner(AppModel &model)
        : model_(model)
    {
    }

    // The body is a callable taking the captured workspace path and returning a QCoro::Task. In
    // read-only mode an operation that requires write access shows the warning and fails with
    // ReadOnlyModeRestrictionError before anything else happens.
    template<typename Body>
    std::invoke_result_t<Body &, QString> runKeyMutation(bool requiresWriteAccess, bool resetError, Body body);
    template<typename Body>
    std::invoke_result_t<Body &, QString> runConfigMutation(bool requiresWriteAccess, bool resetError,
                                                           bool resetMissingFlag, Body body);
    template<typename Body>
    std::invoke_result_t<Body &, QString> runKnownHostsMutation(bool requiresWriteAccess, bool resetError,
                                                               bool resetMissingFlag, Body body);

    [[nodiscard]] bool isCurrentWorkspace(const QString &capturedPath) const
    {
        return model_.isCurrentWorkspace(capturedPath);
    }
    void invalidateConfigHostReachability() { model_.invalidateConfigHostReachability(); }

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

    AppModel &model_;
};

// The bodies keep the model in a local of their own: the runner may be gone once they resume.

template<typename Body>
std::invoke_result_t<Body &, QString> WorkspaceMutationRunner::runKeyMutation(bool requiresWriteAccess,
                                                                             bool resetError, Body body)
{
    AppModel &model = model_;
    guardWriteAccessIfNeeded(requiresWriteAccess);
    const QString path = model.sshDirectoryPath();
    co_return co_await model.withKeyOperation(resetError, [&body, &path] { return body(path); });
}

template<typename Body>
std::invoke_result_t<Body &, QString> WorkspaceMutationRunner::runConfigMutation(bool requiresWriteAccess,
                                                                                bool resetError,
                                                                                bool resetMissingFlag, Body body)
{
    AppModel &model = model_;
    guardWriteAccessIfNeeded(requiresWriteAccess);
    const QString path = model.sshDirectoryPath();
    co_return co_await model.withConfigOperation(resetError, resetMissingFlag, [&body, &path] { return body(path); });
}

template<typename Body>
std::invoke_result_t<Body &, QString> WorkspaceMutationRunner::runKnownHostsMutation(bool requiresWriteAccess,
                                                                                    bool resetError,
                                                                                    bool resetMissingFlag, Body body)
{
    AppModel &model = model_;
    guardWriteAccessIfNeeded(requiresWriteAccess);
    const QString path = model.sshDirectoryPath();
    co_return co_await model.withKnownHostsOperation(resetError, resetMissingFlag,
                                                     [&body, &path] { return body(path); });
}

} // namespace velmora
