/*
 * Implements the model's known_hosts operations: loading the entries, creating an empty file,
 * deleting an entry, scanning a host and adding its keys, plus copying and revealing. Each public
 * method passes a body to runOperation on the known-hosts list and chooses whether the error line
 * and the missing-file flag are reset first. Bodies check isCurrent after their waits, so the list
 * of a workspace switched to meanwhile stays untouched. A missing file is a separate state: it
 * sets the missing-file flag instead of an error line.
 */
#include "AppModelOperationContext.h"

#include "config/SSHWorkspacePath.h"
#include "known_hosts/SSHKnownHostsError.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

// The operations' bodies. Plain functions taking everything as parameters: a coroutine lambda's
// captures would live in its closure, not in the coroutine frame.

QCoro::Task<void> readKnownHosts(AppModel::KnownHostsOperationContext operation, std::optional<QString> previousSelection)
{
    // The two outcomes are kept apart. A missing file sets only the flag, and any other error sets
    // only the error line.
    bool isFileMissing = false;
    std::optional<QString> failure;
    try {
        // false means the workspace changed during normalisation, so the load ends without
        // touching the list.
        if (!operation.validateWorkspace())
            co_return;
        co_await operation.reload();
    } catch (const SSHKnownHostsError &error) {
        // Only the fileMissing kind counts as missing. Every other known_hosts error keeps its own
        // description.
        isFileMissing = error.kind() == SSHKnownHostsError::Kind::fileMissing;
        if (!isFileMissing)
            failure = error.description();
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }

    if (isFileMissing || failure) {
        if (!operation.isCurrent())
            co_return;
        // Emptied so that no entries from an earlier read stay beside the flag or the error line.
        operation.clear();
        if (isFileMissing)
            operation.list().setFileMissing(true);
        else
            operation.list().setErrorMessage(QStringLiteral("Unable to load known_hosts: ") + *failure);
        co_return;
    }

    operation.list().selectShownOrFirst(previousSelection);
    if (operation.isCurrent())
        operation.list().setLoadedDirectoryPath(operation.path());
}

QCoro::Task<void> createKnownHosts(AppModel::KnownHostsOperationContext operation)
{
    std::optional<QString> failure;
    try {
        // Only a throw matters here; the result is unused, because isCurrent is checked after each
        // wait anyway.
        operation.validateWorkspace();
        co_await operation.knownHostsStorage().createEmptyKnownHosts(operation.path());
        // After a switch, the file exists in the old workspace, but nothing is reloaded or shown.
        if (!operation.isCurrent())
            co_return;
        co_await operation.reload();
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    // Like every other workspace operation, nothing of this reaches a workspace switched to meanwhile.
    if (!operation.isCurrent())
        co_return;
    if (failure) {
        // Only the error line is set. The missing-file flag was already reset by runOperation for
        // this operation.
        operation.list().setErrorMessage(QStringLiteral("Unable to create known_hosts: ") + *failure);
        co_return;
    }
    // Selects the first displayed entry, or nothing when the new file shows no entries.
    operation.selectNear(operation.list().displayed(), 0);
    operation.model().showNotification(QStringLiteral("Created known_hosts file"), AppNotificationKind::success);
}

QCoro::Task<void> deleteKnownHost(AppModel::KnownHostsOperationContext operation, SSHKnownHostEntry entry)
{
    // The entry as it was shown: a list without it was read after the line changed or went.
    const QList<SSHKnownHostEntry> &listed = operation.list().sorted().items();
    // Compared against the sorted list as last read. An entry that is no longer in it throws
    // entryNotFound before any file is changed.
    if (std::find(listed.begin(), listed.end(), entry) == listed.end())
        throw SSHKnownHostsError::entryNotFound();
    // Taken before the delete, so the neighbour at the same row can be selected afterwards. An
    // entry not displayed counts as 0.
    const qsizetype position = operation.list().displayed().positionOf(entry.id()).value_or(0);
    co_await operation.knownHostsStorage().deleteEntry(entry, operation.path(),
                                                       static_cast<int>(operation.model().configBackupLimit()));
    if (!operation.isCurrent())
        co_return;
    co_await operation.reload();
    if (!operation.isCurrent())
        co_return;
    operation.selectNear(operation.list().displayed(), position);
    operation.model().showNotification(QStringLiteral("Removed ") + entry.displayHost() + QStringLiteral(" from known_hosts"),
                           AppNotificationKind::success);
}

QCoro::Task<void> addHostKeys(AppModel::KnownHostsOperationContext operation, QString host,
                              QList<SSHScannedHostKey> keys)
{
    AppModel &model = operation.model();
    const QList<SSHScannedHostKey> added = co_await operation.knownHostsStorage().addHostKeys(
        keys, operation.path(), static_cast<int>(model.configBackupLimit()));
    if (!operation.isCurrent())
        co_return;
    co_await operation.reload();
    if (!operation.isCurrent())
        co_return;
    // Selects the last displayed row. With no rows, size() - 1 is -1, and selectNear's empty check
    // selects nothing.
    operation.selectNear(operation.list().displayed(), operation.list().displayed().size() - 1);
    // An empty result means every scanned key was already in the file.
    if (added.isEmpty()) {
        model.showNotification(QStringLiteral("Host keys for ") + host + QStringLiteral(" are already in known_hosts"),
                               AppNotificationKind::success);
        co_return;
    }
    QStringList fingerprints;
    for (const SSHScannedHostKey &key : added)
        fingerprints.append(key.fingerprint);
    // Example: two new keys for example.com give "Added 2 host keys for example.com: " followed by
    // both fingerprints joined with ", ".
    model.showNotification(QStringLiteral("Added ") + QString::number(added.size()) + QStringLiteral(" host ")
                               + (added.size() == 1 ? QStringLiteral("key") : QStringLiteral("keys"))
                               + QStringLiteral(" for ") + host + QStringLiteral(": ")
                               + fingerprints.join(QStringLiteral(", ")),
                           AppNotificationKind::success);
}

} // namespace

QCoro::Task<void> AppModel::loadKnownHostsIfNeeded()
{
    co_await loadIfNeeded(knownHostsList_.loadedDirectoryPath(), knownHostsList_.runningLoad(), &AppModel::loadKnownHostsAsync);
}

void AppModel::loadKnownHosts()
{
    startOnNextTurn([this] { return loadKnownHostsAsync(); });
}

QCoro::Task<void> AppModel::loadKnownHostsAsync()
{
    const QString path = sshDirectoryPath_;
    const std::optional<QString> previousSelection = selectedKnownHostEntryID();
    const JoinableLoad::Scope running = knownHostsList_.runningLoad().begin(path);
    // The missing-file flag is cleared before reading, so it shows only this load's result.
    // requiresWriteAccess false allows loading in read-only mode.
    co_await runOperation(knownHostsList_, { .requiresWriteAccess = false, .resetMissingFileFlag = true },
                          [previousSelection](KnownHostsOperationContext operation) {
                              return readKnownHosts(operation, previousSelection);
                          });
    refreshCanRevealSSHDirectory();
}

void AppModel::revealKnownHostsInFinder()
{
    if (!canRevealSSHDirectoryInFinder())
        return;
    const QString filePath = SSHWorkspacePath::knownHostsFilePath(sshDirectoryPath_);
    // Reveals the file when it exists; otherwise it opens the workspace directory.
    if (QFileInfo::exists(filePath))
        keyActions_->revealFile(filePath);
    else
        keyActions_->openDirectory(sshDirectoryPath_);
}

QCoro::Task<void> AppModel::createEmptyKnownHostsFile()
{
    try {
        // createKnownHosts records its own errors on the error line, so the read-only refusal from
        // runOperation is the error expected here.
        co_await runOperation(knownHostsList_, { .resetMissingFileFlag = true }, &createKnownHosts);
    } catch (const ReadOnlyModeRestrictionError &) {
        // The refusal's warning is all the user gets; there is no sheet to show it.
    }
}

QCoro::Task<void> AppModel::deleteKnownHostEntry(SSHKnownHostEntry entry)
{
    co_await runOperation(knownHostsList_, { .resetMissingFileFlag = true },
                          [entry](KnownHostsOperationContext operation) { return deleteKnownHost(operation, entry); });
}

QCoro::Task<void> AppModel::deleteSelectedKnownHostEntry()
{
    if (const std::optional<SSHKnownHostEntry> entry = selectedKnownHostEntry())
        co_await deleteKnownHostEntry(*entry);
}

QCoro::Task<QList<SSHScannedHostKey>> AppModel::scanKnownHost(QString host, int port)
{
    // Refused in read-only mode like the addition it leads to; it writes nothing, so the error
    // line and the missing-file state stay as they are.
    co_return co_await runOperation(knownHostsList_, { .resetErrorLine = false },
                                    [host, port](KnownHostsOperationContext operation) {
                                        // Scan errors are not caught, so they reach the caller of
                                        // scanKnownHost.
                                        return operation.knownHostsStorage().scanHost(host, port);
                                    });
}

QCoro::Task<void> AppModel::addKnownHostKeys(QString host, QList<SSHScannedHostKey> keys)
{
    co_await runOperation(knownHostsList_, { .resetMissingFileFlag = true },
                          [host, keys](KnownHostsOperationContext operation) {
                              return addHostKeys(operation, host, keys);
                          });
}

void AppModel::copyKnownHostFingerprint(const SSHKnownHostEntry &entry)
{
    keyActions_->copyToPasteboard(entry.fingerprint());
    showNotification(QStringLiteral("Host fingerprint copied to the clipboard"), AppNotificationKind::success);
}

void AppModel::copyKnownHostPublicKeyLine(const SSHKnownHostEntry &entry)
{
    // Copies the entry's raw line rather than its fingerprint.
    keyActions_->copyToPasteboard(entry.rawLine());
    showNotification(QStringLiteral("known_hosts entry copied to the clipboard"), AppNotificationKind::success);
}

} // namespace velmora
