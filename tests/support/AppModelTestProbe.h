/*
 * Gives tests direct access to AppModel's operation machinery by forwarding each call to the model
 * it wraps. It holds only a reference, so the model must outlive the probe. The withXOperation
 * helpers run a body that takes no arguments through runOperation, with write access never
 * required and only the chosen resets switched on. The runXOperation helpers pass their rules and
 * a body that takes the context straight through. The context, reload, scheduling and workspace
 * helpers each forward to the model method of the same name.
 */
#pragma once

#include "AppModelOperationContext.h"

#include <optional>
#include <utility>

namespace velmora::test {

// The model's operation machinery, which only its operations use, opened for the tests that pin
// it down on its own.
class AppModelTestProbe {
public:
    // What an operation clears when it starts.
    struct OperationResets {
        // Both flags default to false, so a default-constructed OperationResets starts an
        // operation that clears neither the error line nor the missing-file flag.
        bool errorLine = false;
        bool missingFileFlag = false;
    };
    using OperationRules = AppModel::OperationRules;

    // Only a reference is kept; the probe neither owns the model nor copies it.
    explicit AppModelTestProbe(AppModel &model)
        : model_(model)
    {
    }

    // The framework's busy wrapper alone: the body takes no context and nothing is refused.
    template<typename Body>
    auto withKeyOperation(OperationResets resets, Body body)
    {
        // The member passed picks which of the model's three lists the operation runs against;
        // otherwise the three withXOperation helpers are identical.
        return withOperation(model_.keyList_, resets, std::move(body));
    }
    template<typename Body>
    auto withConfigOperation(OperationResets resets, Body body)
    {
        return withOperation(model_.configList_, resets, std::move(body));
    }
    template<typename Body>
    auto withKnownHostsOperation(OperationResets resets, Body body)
    {
        return withOperation(model_.knownHostsList_, resets, std::move(body));
    }

    // Whole operations, the body given its context.
    template<typename Body>
    auto runKeyOperation(OperationRules rules, Body body)
    {
        // The rules reach runOperation unchanged, and the body is called with the context that
        // runOperation builds for the key list.
        return model_.runOperation(model_.keyList_, rules, std::move(body));
    }
    template<typename Body>
    auto runConfigOperation(OperationRules rules, Body body)
    {
        return model_.runOperation(model_.configList_, rules, std::move(body));
    }
    template<typename Body>
    auto runKnownHostsOperation(OperationRules rules, Body body)
    {
        return model_.runOperation(model_.knownHostsList_, rules, std::move(body));
    }
    // A context of an operation started now, for its steps on their own.
    [[nodiscard]] AppModel::KeyOperationContext keyContext() { return model_.contextFor(model_.keyList_); }
    // Each context helper asks the model for a context of its list through contextFor, as
    // runOperation would, but without running any body.
    [[nodiscard]] AppModel::ConfigOperationContext configContext() { return model_.contextFor(model_.configList_); }
    [[nodiscard]] AppModel::KnownHostsOperationContext knownHostsContext()
    {
        return model_.contextFor(model_.knownHostsList_);
    }

    void endKeyOperation() { model_.endKeyOperation(); }

    // The default of std::nullopt is passed on as it is, so the model's own handling of a missing
    // directory applies.
    QCoro::Task<void> reloadKeyInventory(std::optional<QString> directoryPath = std::nullopt)
    {
        return model_.reloadKeyInventory(std::move(directoryPath));
    }
    QCoro::Task<void> reloadConfigEntries(QString directoryPath) { return model_.reloadConfigEntries(directoryPath); }
    QCoro::Task<void> reloadKnownHostEntries(QString directoryPath)
    {
        return model_.reloadKnownHostEntries(directoryPath);
    }
    QCoro::Task<void> reloadKeyInventoryPreservingSelection(QString keyID, QString directoryPath, QString failurePrefix)
    {
        return model_.reloadKeyInventoryPreservingSelection(keyID, directoryPath, failurePrefix);
    }

    // The operation is moved into the model's scheduler, so the caller's copy is left moved-from.
    template<typename Operation>
    void startOnNextTurn(Operation operation)
    {
        model_.startOnNextTurn(std::move(operation));
    }

    [[nodiscard]] QString validateWorkspaceDirectory(const QString &path) const
    {
        return model_.validateWorkspaceDirectory(path);
    }
    [[nodiscard]] bool isCurrentWorkspace(const QString &path) const { return model_.isCurrentWorkspace(path); }
    void invalidateConfigHostReachability() { model_.invalidateConfigHostReachability(); }

private:
    template<typename List, typename Body>
    auto withOperation(List &list, OperationResets resets, Body body)
    {
        // The lambda ignores the context runOperation passes and calls the captured body with no
        // arguments; it is mutable so a body whose call operator changes its own captures still
        // compiles.
        return model_.runOperation(list,
                                   { .requiresWriteAccess = false,
                                     .resetErrorLine = resets.errorLine,
                                     .resetMissingFileFlag = resets.missingFileFlag },
                                   [body = std::move(body)](const auto &) mutable { return body(); });
    }

    // This is a reference, so the probe cannot be reseated onto another model.
    AppModel &model_;
};

} // namespace velmora::test
