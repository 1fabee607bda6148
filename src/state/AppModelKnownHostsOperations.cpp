#include "AppModel.h"
#include "WorkspaceMutationRunner.h"

#include "config/SSHWorkspacePath.h"
#include "known_hosts/SSHKnownHostsError.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

std::optional<QString> firstID(const QList<SSHKnownHostEntry> &entries)
{
    return entries.isEmpty() ? std::nullopt : std::optional<QString>(entries.first().id());
}

qsizetype positionOf(const QList<SSHKnownHostEntry> &entries, const QString &id)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const SSHKnownHostEntry &entry) { return entry.id() == id; });
    return found == entries.end() ? 0 : found - entries.begin();
}

// The operations' work inside their busy wrappers, on the workspace path captured at their start.
// Plain functions taking everything as parameters: a coroutine lambda's captures would live in its
// closure, not in the coroutine frame.

QCoro::Task<void> readKnownHosts(AppModel &model, QString path, std::optional<QString> previousSelection)
{
    bool isFileMissing = false;
    std::optional<QString> failure;
    try {
        const QString normalizedPath = WorkspaceMutationRunner(model).validateWorkspaceDirectory(path);
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(normalizedPath))
            co_return;
        co_await WorkspaceMutationRunner(model).reloadKnownHostEntries(normalizedPath);
    } catch (const SSHKnownHostsError &error) {
        isFileMissing = error.kind() == SSHKnownHostsError::Kind::fileMissing;
        if (!isFileMissing)
            failure = error.description();
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }

    if (isFileMissing || failure) {
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
            co_return;
        WorkspaceMutationRunner(model).clearKnownHostEntries();
        if (isFileMissing)
            model.setKnownHostsFileMissing(true);
        else
            model.setKnownHostsErrorMessage(QStringLiteral("Unable to load known_hosts: ") + *failure);
        co_return;
    }

    const QList<SSHKnownHostEntry> shown = model.displayedKnownHostEntries();
    const bool isPreviousShown =
        previousSelection && std::any_of(shown.begin(), shown.end(), [&](const SSHKnownHostEntry &entry) {
            return entry.id() == *previousSelection;
        });
    model.setSelectedKnownHostEntryID(isPreviousShown ? previousSelection : firstID(shown));
    if (WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        model.setLoadedKnownHostsDirectoryPath(path);
}

QCoro::Task<void> createKnownHosts(AppModel &model, std::shared_ptr<SSHKnownHostsStorageManaging> storage,
                                   QString path)
{
    std::optional<QString> failure;
    try {
        (void)WorkspaceMutationRunner(model).validateWorkspaceDirectory(path);
        co_await storage->createEmptyKnownHosts(path);
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
            co_return;
        co_await WorkspaceMutationRunner(model).reloadKnownHostEntries(path);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    // Like every other workspace operation, nothing of this reaches a workspace switched to meanwhile.
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return;
    if (failure) {
        model.setKnownHostsErrorMessage(QStringLiteral("Unable to create known_hosts: ") + *failure);
        co_return;
    }
    model.setSelectedKnownHostEntryID(firstID(model.displayedKnownHostEntries()));
    model.showNotification(QStringLiteral("Created known_hosts file"), AppNotificationKind::success);
}

QCoro::Task<void> deleteKnownHost(AppModel &model, std::shared_ptr<SSHKnownHostsStorageManaging> storage,
                                  QString path, SSHKnownHostEntry entry, qsizetype position)
{
    // The entry as it was shown: a list without it was read after the line changed or went.
    const QList<SSHKnownHostEntry> &listed = model.knownHostEntries();
    if (std::find(listed.begin(), listed.end(), entry) == listed.end())
        throw SSHKnownHostsError::entryNotFound();
    co_await storage->deleteEntry(entry, path, static_cast<int>(model.configBackupLimit()));
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return;
    co_await WorkspaceMutationRunner(model).reloadKnownHostEntries(path);
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return;
    WorkspaceMutationRunner(model).selectNextKnownHostEntry(position);
    model.showNotification(QStringLiteral("Removed ") + entry.displayHost() + QStringLiteral(" from known_hosts"),
                           AppNotificationKind::success);
}

QCoro::Task<void> addHostKeys(AppModel &model, std::shared_ptr<SSHKnownHostsStorageManaging> storage, QString path,
                              QString host, QList<SSHScannedHostKey> keys)
{
    const QList<SSHScannedHostKey> added =
        co_await storage->addHostKeys(keys, path, static_cast<int>(model.configBackupLimit()));
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return;
    co_await WorkspaceMutationRunner(model).reloadKnownHostEntries(path);
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return;
    const QList<SSHKnownHostEntry> shown = model.displayedKnownHostEntries();
    model.setSelectedKnownHostEntryID(shown.isEmpty() ? std::nullopt : std::optional<QString>(shown.last().id()));
    if (added.isEmpty()) {
        model.showNotification(QStringLiteral("Host keys for ") + host + QStringLiteral(" are already in known_hosts"),
                               AppNotificationKind::success);
        co_return;
    }
    QStringList fingerprints;
    for (const SSHScannedHostKey &key : added)
        fingerprints.append(key.fingerprint);
    model.showNotification(QStringLiteral("Added ") + QString::number(added.size()) + QStringLiteral(" host ")
                               + (added.size() == 1 ? QStringLiteral("key") : QStringLiteral("keys"))
                               + QStringLiteral(" for ") + host + QStringLiteral(": ")
                               + fingerprints.join(QStringLiteral(", ")),
                           AppNotificationKind::success);
}

} // namespace

QCoro::Task<void> AppModel::loadKnownHostsIfNeeded()
{
    co_await loadIfNeeded(loadedKnownHostsDirectoryPath_, knownHostsLoad_, &AppModel::loadKnownHostsAsync);
}

void AppModel::loadKnownHosts()
{
    startOnNextTurn([this] { return loadKnownHostsAsync(); });
}

QCoro::Task<void> AppModel::loadKnownHostsAsync()
{
    const QString path = sshDirectoryPath_;
    const std::optional<QString> previousSelection = selectedKnownHostEntryID_;
    const JoinableLoad::Scope running = knownHostsLoad_.begin(path);
    co_await withKnownHostsOperation({ .errorLine = true, .missingFileFlag = true },
                                     [this, path, previousSelection] {
                                         return readKnownHosts(*this, path, previousSelection);
                                     });
    refreshCanRevealSSHDirectory();
}

void AppModel::revealKnownHostsInFinder()
{
    if (!canRevealSSHDirectoryInFinder())
        return;
    const QString filePath = SSHWorkspacePath::knownHostsFilePath(sshDirectoryPath_);
    if (QFileInfo::exists(filePath))
        keyActions_->revealFile(filePath);
    else
        keyActions_->openDirectory(sshDirectoryPath_);
}

QCoro::Task<void> AppModel::createEmptyKnownHostsFile()
{
    try {
        co_await WorkspaceMutationRunner(*this).runKnownHostsMutation(
            { .resetMissingFileFlag = true },
            [this](QString path) { return createKnownHosts(*this, knownHostsStorage_, path); });
    } catch (const ReadOnlyModeRestrictionError &) {
        // The refusal's warning is all the user gets; there is no sheet to show it.
    }
}

QCoro::Task<void> AppModel::deleteKnownHostEntry(SSHKnownHostEntry entry)
{
    const qsizetype position = positionOf(displayedKnownHostEntries_, entry.id());
    co_await WorkspaceMutationRunner(*this).runKnownHostsMutation(
        { .resetMissingFileFlag = true }, [this, entry, position](QString path) {
            return deleteKnownHost(*this, knownHostsStorage_, path, entry, position);
        });
}

QCoro::Task<void> AppModel::deleteSelectedKnownHostEntry()
{
    if (const std::optional<SSHKnownHostEntry> entry = selectedKnownHostEntry_)
        co_await deleteKnownHostEntry(*entry);
}

QCoro::Task<QList<SSHScannedHostKey>> AppModel::scanKnownHost(QString host, int port)
{
    // Refused in read-only mode like the addition it leads to; it writes nothing, so the error
    // line and the missing-file state stay as they are.
    co_return co_await WorkspaceMutationRunner(*this).runKnownHostsMutation(
        { .resetErrorLine = false }, [this, host, port](QString) { return knownHostsStorage_->scanHost(host, port); });
}

QCoro::Task<void> AppModel::addKnownHostKeys(QString host, QList<SSHScannedHostKey> keys)
{
    co_await WorkspaceMutationRunner(*this).runKnownHostsMutation(
        { .resetMissingFileFlag = true }, [this, host, keys](QString path) {
            return addHostKeys(*this, knownHostsStorage_, path, host, keys);
        });
}

void AppModel::copyKnownHostFingerprint(const SSHKnownHostEntry &entry)
{
    keyActions_->copyToPasteboard(entry.fingerprint());
    showNotification(QStringLiteral("Host fingerprint copied to the clipboard"), AppNotificationKind::success);
}

void AppModel::copyKnownHostPublicKeyLine(const SSHKnownHostEntry &entry)
{
    keyActions_->copyToPasteboard(entry.rawLine());
    showNotification(QStringLiteral("known_hosts entry copied to the clipboard"), AppNotificationKind::success);
}

} // namespace velmora
