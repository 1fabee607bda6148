#pragma once

#include "AppModel.h"

#include <optional>
#include <utility>

namespace velmora::test {

// The model's operation machinery, which only its operations use, opened for the tests that pin
// it down on its own.
class AppModelTestProbe {
public:
    using OperationResets = AppModel::OperationResets;

    explicit AppModelTestProbe(AppModel &model)
        : model_(model)
    {
    }

    template<typename Body>
    auto withKeyOperation(OperationResets resets, Body body)
    {
        return model_.withKeyOperation(resets, std::move(body));
    }
    template<typename Body>
    auto withConfigOperation(OperationResets resets, Body body)
    {
        return model_.withConfigOperation(resets, std::move(body));
    }
    template<typename Body>
    auto withKnownHostsOperation(OperationResets resets, Body body)
    {
        return model_.withKnownHostsOperation(resets, std::move(body));
    }
    void endKeyOperation() { model_.endKeyOperation(); }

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
    AppModel &model_;
};

} // namespace velmora::test
