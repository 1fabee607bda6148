#include "AppModel.h"

#include "common/TextRules.h"

#include <QPointer>

namespace velmora {

bool AppModel::isCurrentWorkspace(const QString &capturedPath) const
{
    return text::canonicallyEqual(capturedPath, sshDirectoryPath_);
}

QCoro::Task<void> AppModel::runDetached(QCoro::Task<void> operation)
{
    try {
        co_await std::move(operation);
    } catch (...) {
        // Started without a caller to report to; the operations report their own failures.
    }
}

QCoro::Task<void> AppModel::reloadKeyInventory(std::optional<QString> directoryPath)
{
    const QString path = directoryPath.value_or(sshDirectoryPath_);
    const SSHKeyInventory inventory = co_await keyStorage_->loadKeys(path);
    if (!isCurrentWorkspace(path))
        co_return;
    // Sorted in the order chosen now, which may have changed during the wait.
    assignKeyInventory(inventory.completePairs, inventory.otherKeys);
}

QCoro::Task<void> AppModel::reloadKeyInventoryAsLoad(QString directoryPath, QString failurePrefix)
{
    std::exception_ptr failure;
    try {
        co_await reloadKeyInventory(directoryPath);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !isCurrentWorkspace(directoryPath))
        co_return;
    // The lists no longer show what is on disk: the failure takes their place, as a load's does.
    assignKeyInventory({}, {});
    setSelectedKeyID(std::nullopt);
    const QString description = errorDescription(failure);
    setKeyErrorMessage(failurePrefix.isEmpty() ? description : failurePrefix + QStringLiteral(": ") + description);
    markFailureReported(failure);
    std::rethrow_exception(failure);
}

QCoro::Task<void> AppModel::reloadKeyInventoryPreservingSelection(QString keyID, QString directoryPath,
                                                                  QString failurePrefix)
{
    co_await reloadKeyInventoryAsLoad(directoryPath, failurePrefix);
    if (isCurrentWorkspace(directoryPath))
        selectDisplayedKey(keyID);
}

QCoro::Task<void> AppModel::reloadConfigEntries(QString directoryPath)
{
    QList<SSHConfigEntry> entries = co_await configStorage_->loadEntries(directoryPath);
    if (!isCurrentWorkspace(directoryPath))
        co_return;
    // A large file is sorted and indexed off the main thread.
    const QPointer<AppModel> self(this);
    ConfigList::Arrangement arranged = co_await configList_.arrange({ std::move(entries) });
    if (self && self->isCurrentWorkspace(directoryPath))
        self->configList_.take(std::move(arranged));
}

QCoro::Task<void> AppModel::reloadKnownHostEntries(QString directoryPath)
{
    QList<SSHKnownHostEntry> entries = co_await knownHostsStorage_->loadEntries(directoryPath);
    if (!isCurrentWorkspace(directoryPath))
        co_return;
    const QPointer<AppModel> self(this);
    KnownHostsList::Arrangement arranged = co_await knownHostsList_.arrange({ std::move(entries) });
    if (self && self->isCurrentWorkspace(directoryPath))
        self->knownHostsList_.take(std::move(arranged));
}

QCoro::Task<void> AppModel::loadIfNeeded(const std::optional<QString> &loadedFrom, const JoinableLoad &running,
                                          QCoro::Task<void> (AppModel::*load)())
{
    if (loadedFrom && isCurrentWorkspace(*loadedFrom))
        co_return;
    // At launch the window, the tray and the first tab all ask at once; one read serves them.
    if (const std::shared_ptr<SharedCompletion> finished = running.running();
        finished && isCurrentWorkspace(running.folder())) {
        co_await *finished;
        co_return;
    }
    co_await (this->*load)();
}

QString AppModel::validateWorkspaceDirectory(const QString &path) const { return workspaceValidator_->validate(path); }

} // namespace velmora
