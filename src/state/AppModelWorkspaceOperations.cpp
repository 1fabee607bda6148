/*
 * Switches the SSH directory the model works in, and manages the ssh-keygen path and whether that
 * tool is usable. changeSSHDirectory normalizes and validates the path, clears all per-workspace
 * state, saves the choice, then loads keys, config and known hosts together. setSSHKeygenPath and
 * refreshSSHKeygenStatus probe the tool in the background through checkSSHKeygen. They share two
 * generation counters, so a probe that returns after a newer change or refresh is dropped.
 */
#include "AppModel.h"

#include "common/SerialExecutor.h"
#include "common/TextRules.h"
#include "config/SSHWorkspacePath.h"

#include <QPointer>

namespace velmora {

QCoro::Task<void> AppModel::changeSSHDirectory(QString path)
{
    const QString normalizedPath = SSHWorkspacePath::normalizeDirectoryPath(path);
    // Choosing the current directory again returns before the busy flag is raised.
    if (isCurrentWorkspace(normalizedPath))
        co_return;
    // Overlapping switches each hold the flag up until the last one ends, refused ones included.
    const BusyScope change(*this, &AppModel::beginDirectoryChange, &AppModel::endDirectoryChange);

    QString validatedPath;
    try {
        validatedPath = validateWorkspaceDirectory(normalizedPath);
    } catch (...) {
        // A rejected path leaves the workspace and saved preference as they were; only the
        // notification shows.
        showNotification(errorDescription(std::current_exception()), AppNotificationKind::danger);
        co_return;
    }
    // The reset sets the new path first, so loads still running for the old directory fail their
    // isCurrentWorkspace checks and drop their results.
    resetWorkspaceState(validatedPath);
    preferences_->setSSHDirectoryPath(validatedPath);

    // All three start now and interleave at their waits; each reads its file, since the reset
    // forgot what was loaded.
    QCoro::Task<void> keysLoad = loadKeysIfNeeded();
    QCoro::Task<void> configLoad = loadConfigIfNeeded();
    QCoro::Task<void> knownHostsLoad = loadKnownHostsIfNeeded();
    co_await keysLoad;
    co_await configLoad;
    co_await knownHostsLoad;
}

void AppModel::resetWorkspaceState(const QString &path)
{
    // The running check and its statuses belong to the old directory, so they go before the path
    // changes.
    invalidateConfigHostReachability();
    setSSHDirectoryPath(path);

    assignKeyInventory({}, {});
    assignConfigEntries({});
    assignKnownHostEntries({});

    setSelectedKeyID(std::nullopt);
    setSelectedConfigEntryID(std::nullopt);
    setSelectedKnownHostEntryID(std::nullopt);

    setLoadedKeysDirectoryPath(std::nullopt);
    setLoadedConfigDirectoryPath(std::nullopt);
    setLoadedKnownHostsDirectoryPath(std::nullopt);

    setKeyErrorMessage(std::nullopt);
    setConfigErrorMessage(std::nullopt);
    setKnownHostsErrorMessage(std::nullopt);

    // Missing-file flags start false in the new directory until its own loads report.
    setConfigFileMissing(false);
    setKnownHostsFileMissing(false);
}

QCoro::Task<std::optional<ExternalToolStatus>> AppModel::checkSSHKeygen(QString path)
{
    // The check runs the file (twice, up to 5 seconds each): never on the main thread.
    const QPointer<AppModel> model(this);
    ExternalToolStatus status = co_await runInBackground(
        [validator = externalToolValidator_, path] { return validator->status(ExternalTool::sshKeygen, path); });
    // A model destroyed during the check yields nullopt, which tells callers to stop without
    // touching it.
    if (!model)
        co_return std::nullopt;
    co_return status;
}

QCoro::Task<void> AppModel::setSSHKeygenPath(QString path)
{
    const QString normalizedPath =
        ExternalToolPath::normalizeExecutablePath(path, defaultPath(ExternalTool::sshKeygen));
    // Each change takes a new number, and only the newest applies its result: if changes 4 and 5
    // overlap, 4's check returns to a counter of 5 and stops.
    const qint64 change = ++sshKeygenChangeGeneration_;
    const QPointer<AppModel> self(this);
    std::optional<ExternalToolStatus> status = co_await checkSSHKeygen(normalizedPath);
    // A destroyed model also gives nullopt, so self is valid past this line.
    if (!status || change != self->sshKeygenChangeGeneration_)
        co_return;
    AppModel &model = *self;
    // A refused path is neither assigned nor saved; the signal carries the status that explains
    // why.
    if (!status->isAvailable()) {
        emit model.sshKeygenPathRefused(*status);
        model.showNotification(QStringLiteral("Wrong binary selected"), AppNotificationKind::danger);
        co_return;
    }

    // Path, preference and status are all set before key storage learns of the path, so they stand
    // even if that update fails.
    model.assignSSHKeygenPath(normalizedPath);
    model.preferences_->setSSHKeygenPath(normalizedPath);
    model.setSSHKeygenStatus(std::move(*status));
    try {
        co_await model.keyStorage_->updateSSHKeygenPath(normalizedPath);
    } catch (...) {
        // The model may have been destroyed while key storage was updating.
        if (self)
            self->showNotification(errorDescription(std::current_exception()), AppNotificationKind::danger);
        co_return;
    }
    if (!self)
        co_return;
    // A refresh during the wait may have found the tool gone meanwhile.
    if (model.sshKeygenStatus_.isAvailable())
        model.showNotification(QStringLiteral("Updated ssh-keygen path"), AppNotificationKind::success);
    else
        model.showNotification(model.sshKeygenStatus_.warningMessage().value_or(QString()), AppNotificationKind::warning);
}

QCoro::Task<void> AppModel::resetSSHKeygenPath()
{
    co_await setSSHKeygenPath(defaultPath(ExternalTool::sshKeygen));
}

QCoro::Task<void> AppModel::refreshSSHKeygenStatus()
{
    // The path is captured so that a path changed during the probe can be detected afterwards.
    const QString path = sshKeygenPath_;
    // A refresh is applied only if no later refresh, no change and no path switch happened while
    // it waited.
    const qint64 refresh = ++sshKeygenRefreshGeneration_;
    const qint64 changes = sshKeygenChangeGeneration_;
    const QPointer<AppModel> self(this);
    std::optional<ExternalToolStatus> status = co_await checkSSHKeygen(path);
    // A change begun meanwhile has the last word on the path and its status.
    if (status && refresh == self->sshKeygenRefreshGeneration_ && changes == self->sshKeygenChangeGeneration_
        && text::canonicallyEqual(path, self->sshKeygenPath_))
        self->setSSHKeygenStatus(std::move(*status));
}

} // namespace velmora
