#include "AppModel.h"

#include "config/SSHWorkspacePath.h"

namespace velmora {

QCoro::Task<void> AppModel::changeSSHDirectory(QString path)
{
    const QString normalizedPath = SSHWorkspacePath::normalizeDirectoryPath(path);
    if (isCurrentWorkspace(normalizedPath))
        co_return;
    // Overlapping switches each hold the flag up until the last one ends, refused ones included.
    const BusyScope change(*this, &AppModel::beginDirectoryChange, &AppModel::endDirectoryChange);

    QString validatedPath;
    try {
        validatedPath = validateWorkspaceDirectory(normalizedPath);
    } catch (...) {
        showNotification(errorDescription(std::current_exception()), AppNotificationKind::danger);
        co_return;
    }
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
    invalidateConfigHostReachability();
    setSSHDirectoryPath(path);

    setKeys({});
    setOtherKeys({});
    setConfigEntries({});
    setOriginalConfigEntries({});
    setKnownHostEntries({});
    setOriginalKnownHostEntries({});

    setSelectedKeyID(std::nullopt);
    setSelectedConfigEntryID(std::nullopt);
    setSelectedKnownHostEntryID(std::nullopt);

    setLoadedKeysDirectoryPath(std::nullopt);
    setLoadedConfigDirectoryPath(std::nullopt);
    setLoadedKnownHostsDirectoryPath(std::nullopt);

    setKeyErrorMessage(std::nullopt);
    setConfigErrorMessage(std::nullopt);
    setKnownHostsErrorMessage(std::nullopt);

    setConfigFileMissing(false);
    setKnownHostsFileMissing(false);
}

QCoro::Task<void> AppModel::setSSHKeygenPath(QString path)
{
    const QString normalizedPath =
        ExternalToolPath::normalizeExecutablePath(path, defaultPath(ExternalTool::sshKeygen));
    // Blocks for the file checks and up to two short probe runs of the chosen file.
    ExternalToolStatus status = externalToolValidator_->status(ExternalTool::sshKeygen, normalizedPath);
    if (!status.isAvailable()) {
        showNotification(QStringLiteral("Wrong binary selected"), AppNotificationKind::danger);
        co_return;
    }

    assignSSHKeygenPath(normalizedPath);
    preferences_->setSSHKeygenPath(normalizedPath);
    setSSHKeygenStatus(std::move(status));
    co_await keyStorage_->updateSSHKeygenPath(normalizedPath);

    // A refresh during the wait may have found the tool gone meanwhile.
    if (sshKeygenStatus_.isAvailable())
        showNotification(QStringLiteral("Updated ssh-keygen path"), AppNotificationKind::success);
    else
        showNotification(sshKeygenStatus_.warningMessage().value_or(QString()), AppNotificationKind::warning);
}

QCoro::Task<void> AppModel::resetSSHKeygenPath()
{
    co_await setSSHKeygenPath(defaultPath(ExternalTool::sshKeygen));
}

void AppModel::refreshSSHKeygenStatus()
{
    setSSHKeygenStatus(externalToolValidator_->status(ExternalTool::sshKeygen, sshKeygenPath_));
}

} // namespace velmora
