#include "AppModel.h"
#include "WorkspaceMutationRunner.h"

#include "config/SSHConfigArguments.h"
#include "config/SSHConfigLoadError.h"
#include "config/SSHConfigWriter.h"

#include <algorithm>

namespace velmora {

namespace {

// The operations' work inside their busy wrappers, on the workspace path captured at their start.
// Plain functions taking everything as parameters: a coroutine lambda's captures would live in its
// closure, not in the coroutine frame.

// Whether it loaded, also when the result was dropped after a switch.
QCoro::Task<bool> readConfig(AppModel &model, QString path, std::optional<QString> previousSelection)
{
    bool isFileMissing = false;
    std::optional<QString> failure;
    try {
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(WorkspaceMutationRunner(model).validateWorkspaceDirectory(path)))
            co_return false;
        co_await WorkspaceMutationRunner(model).reloadConfigEntries(path);
    } catch (const SSHConfigLoadError &) {
        isFileMissing = true;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }

    if (isFileMissing || failure) {
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
            co_return false;
        WorkspaceMutationRunner(model).clearConfigEntries();
        if (isFileMissing)
            model.setConfigFileMissing(true);
        else
            model.setConfigErrorMessage(QStringLiteral("Unable to load SSH config: ") + *failure);
        co_return false;
    }

    // Chosen in whatever the list holds now, also when the reload was dropped after a switch.
    WorkspaceMutationRunner(model).restoreSelectedConfigEntry(std::nullopt, previousSelection, false);
    if (WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        model.setLoadedConfigDirectoryPath(path);
    co_return true;
}

// False when the workspace was switched during a wait: the rest belongs to the old one.
QCoro::Task<bool> applyAndReload(AppModel &model, std::shared_ptr<SSHConfigStorageManaging> storage, QString path,
                                 SSHConfigMutation mutation)
{
    co_await storage->apply(std::move(mutation), path, model.hostPropertyIndentation(),
                            static_cast<int>(model.configBackupLimit()));
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return false;
    co_await WorkspaceMutationRunner(model).reloadConfigEntries(path);
    co_return WorkspaceMutationRunner(model).isCurrentWorkspace(path);
}

// After a change refused because its block was changed on disk: the list shows the file as it is
// now. The refusal is what the user reads, also when this reload fails.
QCoro::Task<void> showChangedFile(AppModel &model, QString path, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SSHConfigWriterError &error) {
        if (error.kind() != SSHConfigWriterError::Kind::hostBlockNotFound)
            co_return;
    } catch (...) {
        co_return;
    }
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return;
    const std::optional<QString> previousSelection = model.selectedConfigEntryID();
    try {
        co_await WorkspaceMutationRunner(model).reloadConfigEntries(path);
    } catch (...) {
        co_return;
    }
    if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
        co_return;
    WorkspaceMutationRunner(model).invalidateConfigHostReachability();
    WorkspaceMutationRunner(model).restoreSelectedConfigEntry(std::nullopt, previousSelection, false);
}

// Adds the block, or replaces editedEntry's block by it.
QCoro::Task<void> saveHost(AppModel &model, std::shared_ptr<SSHConfigStorageManaging> storage, QString path,
                           SSHConfigHostSaveRequest request, std::optional<SSHConfigEntry> editedEntry)
{
    const QString host = request.trimmedHost();
    SSHConfigMutation mutation = editedEntry ? SSHConfigMutation(SSHConfigMutation::Update { *editedEntry, request })
                                             : SSHConfigMutation(SSHConfigMutation::Add { request });
    bool isApplied = false;
    std::exception_ptr failure;
    try {
        isApplied = co_await applyAndReload(model, storage, path, std::move(mutation));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await showChangedFile(model, path, failure);
        // Reported even after a workspace switch, and also when only the reload failed. A notice,
        // not the error line: the list stays, only a failed load takes its place.
        model.showNotification((editedEntry ? QStringLiteral("Unable to update SSH config host: ")
                                            : QStringLiteral("Unable to add SSH config host: "))
                                   + errorDescription(failure),
                               AppNotificationKind::danger);
        std::rethrow_exception(failure);
    }
    if (!isApplied)
        co_return;

    WorkspaceMutationRunner(model).invalidateConfigHostReachability();
    // An added block is the last one with its alias, even when an older block has the same.
    WorkspaceMutationRunner(model).restoreSelectedConfigEntry(
        host, editedEntry ? std::optional<QString>(editedEntry->id()) : std::nullopt, !editedEntry);
    const QString notice =
        editedEntry ? QStringLiteral("Updated SSH config host ") : QStringLiteral("Added SSH config host ");
    // Named as ssh reads the Host line, without a trailing comment.
    model.showNotification(notice + sshConfigEffectiveValue(host), AppNotificationKind::success);
}

QCoro::Task<void> deleteHost(AppModel &model, std::shared_ptr<SSHConfigStorageManaging> storage, QString path,
                             SSHConfigEntry entry, qsizetype position)
{
    // The block as it was shown: a list without it was read after the block changed or went, and
    // holds the file as it is now already.
    const QList<SSHConfigEntry> &listed = model.configEntries();
    const bool isListed = std::find(listed.begin(), listed.end(), entry) != listed.end();
    bool isApplied = false;
    std::exception_ptr failure;
    try {
        if (!isListed)
            throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound);
        isApplied = co_await applyAndReload(model, storage, path, SSHConfigMutation::Delete { entry });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isListed)
            co_await showChangedFile(model, path, failure);
        model.showNotification(QStringLiteral("Unable to delete SSH config host ") + entry.effectiveHost()
                                   + QStringLiteral(": ") + errorDescription(failure),
                               AppNotificationKind::danger);
        std::rethrow_exception(failure);
    }
    if (!isApplied)
        co_return;

    WorkspaceMutationRunner(model).invalidateConfigHostReachability();
    WorkspaceMutationRunner(model).selectNextConfigEntry(position);
    model.showNotification(QStringLiteral("Deleted SSH config host ") + entry.effectiveHost(),
                           AppNotificationKind::success);
}

QCoro::Task<void> createConfig(AppModel &model, std::shared_ptr<SSHConfigStorageManaging> storage, QString path)
{
    std::optional<QString> failure;
    try {
        (void)WorkspaceMutationRunner(model).validateWorkspaceDirectory(path);
        co_await storage->createEmptyConfig(path);
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
            co_return;
        co_await WorkspaceMutationRunner(model).reloadConfigEntries(path);
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
            co_return;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }

    if (failure) {
        if (!WorkspaceMutationRunner(model).isCurrentWorkspace(path))
            co_return;
        WorkspaceMutationRunner(model).clearConfigEntries();
        model.setConfigFileMissing(true);
        model.setConfigErrorMessage(QStringLiteral("Unable to create SSH config: ") + *failure);
        co_return;
    }
    const QList<SSHConfigEntry> &entries = model.configEntries();
    model.setSelectedConfigEntryID(entries.isEmpty() ? std::nullopt : std::optional<QString>(entries.first().id()));
    model.showNotification(QStringLiteral("Created SSH config file"), AppNotificationKind::success);
}

} // namespace

QCoro::Task<void> AppModel::loadConfigIfNeeded()
{
    co_await loadIfNeeded(loadedConfigDirectoryPath_, configLoad_, &AppModel::loadConfigAsync);
}

void AppModel::loadConfig()
{
    startOnNextTurn([this] { return loadConfigAsync(); });
}

QCoro::Task<void> AppModel::loadConfigAsync()
{
    const std::optional<QString> previousSelection = selectedConfigEntryID_;
    const QString path = sshDirectoryPath_;
    const JoinableLoad::Scope running = configLoad_.begin(path);
    invalidateConfigHostReachability();
    const bool loaded = co_await withConfigOperation({ .errorLine = true, .missingFileFlag = true },
                                                     [this, path, previousSelection] {
                                                         return readConfig(*this, path, previousSelection);
                                                     });
    refreshCanRevealSSHDirectory();
    if (loaded && isCurrentWorkspace(path))
        scheduleAutoConfigReachabilityCheckIfNeeded();
}

void AppModel::scheduleAutoConfigReachabilityCheckIfNeeded()
{
    if (!configEntries_.isEmpty())
        checkConfigHostReachability();
}

void AppModel::revealConfigInFinder()
{
    if (canRevealSSHDirectoryInFinder())
        keyActions_->openDirectory(sshDirectoryPath_);
}

QCoro::Task<void> AppModel::addConfigHost(SSHConfigHostSaveRequest request)
{
    co_await WorkspaceMutationRunner(*this).runConfigMutation(
        { .resetMissingFileFlag = true },
        [this, request](QString path) { return saveHost(*this, configStorage_, path, request, std::nullopt); });
}

QCoro::Task<void> AppModel::updateConfigHost(SSHConfigEntry entry, SSHConfigHostSaveRequest request)
{
    co_await WorkspaceMutationRunner(*this).runConfigMutation(
        { .resetMissingFileFlag = true },
        [this, request, entry](QString path) { return saveHost(*this, configStorage_, path, request, entry); });
}

QCoro::Task<void> AppModel::deleteConfigEntry(SSHConfigEntry entry)
{
    // The neighbour is chosen in the whole sorted list, not the one a search shows.
    const auto found = std::find_if(configEntries_.begin(), configEntries_.end(),
                                    [&](const SSHConfigEntry &candidate) { return candidate.id() == entry.id(); });
    const qsizetype position = found == configEntries_.end() ? 0 : found - configEntries_.begin();

    co_await WorkspaceMutationRunner(*this).runConfigMutation(
        { .resetMissingFileFlag = true },
        [this, entry, position](QString path) { return deleteHost(*this, configStorage_, path, entry, position); });
}

QCoro::Task<void> AppModel::deleteSelectedConfigEntry()
{
    if (const std::optional<SSHConfigEntry> entry = selectedConfigEntry_)
        co_await deleteConfigEntry(*entry);
}

QCoro::Task<void> AppModel::createEmptyConfigFile()
{
    try {
        co_await WorkspaceMutationRunner(*this).runConfigMutation(
            { .resetMissingFileFlag = true }, [this](QString path) { return createConfig(*this, configStorage_, path); });
    } catch (const ReadOnlyModeRestrictionError &) {
        // The refusal's warning is all the user gets; there is no sheet to show it.
    }
}

} // namespace velmora
