#include "AppModelOperationContext.h"

#include "config/SSHConfigArguments.h"
#include "config/SSHConfigLoadError.h"
#include "config/SSHConfigWriter.h"

#include <algorithm>

namespace velmora {

namespace {

// The operations' bodies. Plain functions taking everything as parameters: a coroutine lambda's
// captures would live in its closure, not in the coroutine frame.

// Whether it loaded, also when the result was dropped after a switch.
QCoro::Task<bool> readConfig(AppModel::ConfigOperationContext operation, std::optional<QString> previousSelection)
{
    bool isFileMissing = false;
    std::optional<QString> failure;
    try {
        if (!operation.validateWorkspace())
            co_return false;
        co_await operation.reload();
    } catch (const SSHConfigLoadError &) {
        isFileMissing = true;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }

    if (isFileMissing || failure) {
        if (!operation.isCurrent())
            co_return false;
        operation.clear();
        if (isFileMissing)
            operation.list().setFileMissing(true);
        else
            operation.list().setErrorMessage(QStringLiteral("Unable to load SSH config: ") + *failure);
        co_return false;
    }

    // Chosen in whatever the list holds now, also when the reload was dropped after a switch.
    operation.restoreSelection(std::nullopt, previousSelection, false);
    if (operation.isCurrent())
        operation.list().setLoadedDirectoryPath(operation.path());
    co_return true;
}

// False when the workspace was switched during a wait: the rest belongs to the old one.
QCoro::Task<bool> applyAndReload(AppModel::ConfigOperationContext operation, SSHConfigMutation mutation)
{
    const AppModel &model = operation.model();
    co_await operation.configStorage().apply(std::move(mutation), operation.path(), model.hostPropertyIndentation(),
                                             static_cast<int>(model.configBackupLimit()));
    if (!operation.isCurrent())
        co_return false;
    co_await operation.reload();
    co_return operation.isCurrent();
}

// After a change refused because its block was changed on disk: the list shows the file as it is
// now. The refusal is what the user reads, also when this reload fails. A selection that was the
// refused block follows its Host line, which the sheet now acts on.
QCoro::Task<void> showChangedFile(AppModel::ConfigOperationContext operation, std::exception_ptr failure,
                                  SSHConfigEntry refused)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SSHConfigWriterError &error) {
        if (error.kind() != SSHConfigWriterError::Kind::hostBlockNotFound)
            co_return;
    } catch (...) {
        co_return;
    }
    if (!operation.isCurrent())
        co_return;
    const std::optional<QString> previousSelection = operation.list().selectedID();
    try {
        co_await operation.reload();
    } catch (...) {
        co_return;
    }
    if (!operation.isCurrent())
        co_return;
    operation.forgetReachability();
    operation.restoreSelection(previousSelection == refused.id() ? std::optional(refused.host()) : std::nullopt,
                               previousSelection, false);
}

// Which block an update or a delete changes.
enum class ChangedBlock {
    // The entry given, as it was shown.
    shown,
    // The block the list now holds for the entry given (relistedConfigEntry).
    relisted,
};

// Adds the block, or replaces editedEntry's block (or the one now listed for it) by it.
QCoro::Task<void> saveHost(AppModel::ConfigOperationContext operation, SSHConfigHostSaveRequest request,
                           std::optional<SSHConfigEntry> editedEntry, ChangedBlock changed = ChangedBlock::shown)
{
    AppModel &model = operation.model();
    const QString host = request.trimmedHost();
    bool isApplied = false;
    std::exception_ptr failure;
    try {
        if (changed == ChangedBlock::relisted)
            editedEntry = model.relistedConfigEntry(*editedEntry);
        SSHConfigMutation mutation = editedEntry ? SSHConfigMutation(SSHConfigMutation::Update { *editedEntry, request })
                                                 : SSHConfigMutation(SSHConfigMutation::Add { request });
        isApplied = co_await applyAndReload(operation, std::move(mutation));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (editedEntry)
            co_await showChangedFile(operation, failure, *editedEntry);
        // Reported even after a workspace switch, and also when only the reload failed. A notice,
        // not the error line: the list stays, only a failed load takes its place.
        model.showFailureNotice((editedEntry ? QStringLiteral("Unable to update SSH config host: ")
                                             : QStringLiteral("Unable to add SSH config host: "))
                                    + errorDescription(failure),
                                failure);
        std::rethrow_exception(failure);
    }
    if (!isApplied)
        co_return;

    operation.forgetReachability();
    // An added block is the last one with its alias, even when an older block has the same.
    operation.restoreSelection(host, editedEntry ? std::optional<QString>(editedEntry->id()) : std::nullopt,
                               !editedEntry);
    const QString notice =
        editedEntry ? QStringLiteral("Updated SSH config host ") : QStringLiteral("Added SSH config host ");
    // Named as ssh reads the Host line, without a trailing comment.
    model.showNotification(notice + sshConfigEffectiveValue(host), AppNotificationKind::success);
}

QCoro::Task<void> deleteHost(AppModel::ConfigOperationContext operation, SSHConfigEntry entry,
                             ChangedBlock changed = ChangedBlock::shown)
{
    AppModel &model = operation.model();
    bool isListed = false;
    qsizetype position = 0;
    bool isApplied = false;
    std::exception_ptr failure;
    try {
        if (changed == ChangedBlock::relisted)
            entry = model.relistedConfigEntry(entry);
        // The block as it was shown: a list without it was read after the block changed or went,
        // and holds the file as it is now already.
        const QList<SSHConfigEntry> &listed = operation.list().sorted().items();
        isListed = std::find(listed.begin(), listed.end(), entry) != listed.end();
        // The neighbour is chosen in the whole sorted list, not the one a search shows.
        position = operation.list().sorted().positionOf(entry.id()).value_or(0);
        if (!isListed)
            throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound);
        isApplied = co_await applyAndReload(operation, SSHConfigMutation::Delete { entry });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isListed)
            co_await showChangedFile(operation, failure, entry);
        model.showFailureNotice(QStringLiteral("Unable to delete SSH config host ") + entry.effectiveHost()
                                    + QStringLiteral(": ") + errorDescription(failure),
                                failure);
        std::rethrow_exception(failure);
    }
    if (!isApplied)
        co_return;

    operation.forgetReachability();
    operation.selectNear(operation.list().sorted(), position);
    model.showNotification(QStringLiteral("Deleted SSH config host ") + entry.effectiveHost(),
                           AppNotificationKind::success);
}

QCoro::Task<void> createConfig(AppModel::ConfigOperationContext operation)
{
    std::optional<QString> failure;
    try {
        operation.validateWorkspace();
        co_await operation.configStorage().createEmptyConfig(operation.path());
        if (!operation.isCurrent())
            co_return;
        co_await operation.reload();
        if (!operation.isCurrent())
            co_return;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }

    if (failure) {
        if (!operation.isCurrent())
            co_return;
        operation.clear();
        operation.list().setFileMissing(true);
        operation.list().setErrorMessage(QStringLiteral("Unable to create SSH config: ") + *failure);
        co_return;
    }
    operation.selectNear(operation.list().sorted(), 0);
    operation.model().showNotification(QStringLiteral("Created SSH config file"), AppNotificationKind::success);
}

} // namespace

QCoro::Task<void> AppModel::loadConfigIfNeeded()
{
    co_await loadIfNeeded(configList_.loadedDirectoryPath(), configList_.runningLoad(), &AppModel::loadConfigAsync);
}

void AppModel::loadConfig()
{
    startOnNextTurn([this] { return loadConfigAsync(); });
}

QCoro::Task<void> AppModel::loadConfigAsync()
{
    const std::optional<QString> previousSelection = selectedConfigEntryID();
    const QString path = sshDirectoryPath_;
    const JoinableLoad::Scope running = configList_.runningLoad().begin(path);
    invalidateConfigHostReachability();
    const bool loaded = co_await runOperation(
        configList_, { .requiresWriteAccess = false, .resetMissingFileFlag = true },
        [previousSelection](ConfigOperationContext operation) { return readConfig(operation, previousSelection); });
    refreshCanRevealSSHDirectory();
    if (loaded && isCurrentWorkspace(path))
        scheduleAutoConfigReachabilityCheckIfNeeded();
}

void AppModel::scheduleAutoConfigReachabilityCheckIfNeeded()
{
    if (!configEntries().isEmpty())
        checkConfigHostReachability();
}

void AppModel::revealConfigInFinder()
{
    if (canRevealSSHDirectoryInFinder())
        keyActions_->openDirectory(sshDirectoryPath_);
}

QCoro::Task<void> AppModel::addConfigHost(SSHConfigHostSaveRequest request)
{
    co_await runOperation(configList_, { .resetMissingFileFlag = true }, [request](ConfigOperationContext operation) {
        return saveHost(operation, request, std::nullopt);
    });
}

QCoro::Task<void> AppModel::updateConfigHost(SSHConfigEntry entry, SSHConfigHostSaveRequest request)
{
    co_await runOperation(configList_, { .resetMissingFileFlag = true }, [request, entry](ConfigOperationContext operation) {
        return saveHost(operation, request, entry);
    });
}

SSHConfigEntry AppModel::relistedConfigEntry(const SSHConfigEntry &shown) const
{
    // Another workspace's file may have a block of the same name: it is not this one.
    const QString configPath = shown.configPath();
    std::optional<SSHConfigEntry> found;
    for (const SSHConfigEntry &entry : configList_.fileOrder().items()) {
        if (entry.patterns() != shown.patterns() || entry.configPath() != configPath)
            continue;
        // Which of them the user meant is anyone's guess.
        if (found)
            throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockRepeated, shown.effectiveHost());
        found = entry;
    }
    if (!found)
        throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockGone, shown.effectiveHost());
    return *found;
}

QCoro::Task<void> AppModel::updateRelistedConfigHost(SSHConfigEntry shown, SSHConfigHostSaveRequest request)
{
    co_await runOperation(configList_, { .resetMissingFileFlag = true }, [request, shown](ConfigOperationContext operation) {
        return saveHost(operation, request, shown, ChangedBlock::relisted);
    });
}

QCoro::Task<void> AppModel::deleteConfigEntry(SSHConfigEntry entry)
{
    co_await runOperation(configList_, { .resetMissingFileFlag = true },
                          [entry](ConfigOperationContext operation) { return deleteHost(operation, entry); });
}

QCoro::Task<void> AppModel::deleteRelistedConfigEntry(SSHConfigEntry shown)
{
    co_await runOperation(configList_, { .resetMissingFileFlag = true }, [shown](ConfigOperationContext operation) {
        return deleteHost(operation, shown, ChangedBlock::relisted);
    });
}

QCoro::Task<void> AppModel::deleteSelectedConfigEntry()
{
    if (const std::optional<SSHConfigEntry> entry = selectedConfigEntry())
        co_await deleteConfigEntry(*entry);
}

QCoro::Task<void> AppModel::createEmptyConfigFile()
{
    try {
        co_await runOperation(configList_, { .resetMissingFileFlag = true }, &createConfig);
    } catch (const ReadOnlyModeRestrictionError &) {
        // The refusal's warning is all the user gets; there is no sheet to show it.
    }
}

} // namespace velmora
