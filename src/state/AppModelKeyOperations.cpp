/*
 * Implements the application model's SSH key operations: loading the key list, reading and copying
 * key files, and deleting, commenting, changing passphrase, renaming, duplicating and generating
 * keys. Each public AppModel method takes the selected key and passes a body function to
 * runOperation on the key list. runOperation builds a KeyOperationContext bound to the workspace
 * that is current at that moment. Bodies await the key storage and check isCurrent after each
 * wait, so a workspace switch stops them from touching the lists. They then reload the keys and
 * choose a selection and a notice. A failed file-changing step gets a danger notice and is
 * rethrown to the caller.
 */
#include "AppModelOperationContext.h"

#include "KeyRenameRecoveryError.h"
#include "common/AppError.h"

#include <QFileInfo>

namespace velmora {

namespace {

// Must be called inside a catch handler, because std::current_exception is empty anywhere else.
QString currentErrorDescription() { return errorDescription(std::current_exception()); }

// The text a key file read gives, or nothing once a notice has said why there is none.
QCoro::Task<std::optional<QString>> keyFileText(AppModel &model, QCoro::Task<QString> reading, QString failurePrefix)
{
    // A failed read ends here: it becomes a notice and nullopt, so the copy actions simply stop
    // and the error does not reach their caller.
    try {
        co_return co_await std::move(reading);
    } catch (...) {
        model.showNotification(failurePrefix + currentErrorDescription(), AppNotificationKind::danger);
    }
    co_return std::nullopt;
}

// Awaits the step of a key operation that changes files; when it fails, a danger notice reads the
// prefix and the error's description before the error is passed on. The key list stays as it is:
// only a failed load stands in its place.
template<typename T>
QCoro::Task<T> announcingFailure(AppModel &model, QCoro::Task<T> step, QString failurePrefix)
{
    try {
        co_return co_await std::move(step);
    } catch (...) {
        model.showFailureNotice(failurePrefix + currentErrorDescription(), std::current_exception());
        // A bare throw rethrows the same exception object, so callers can still catch the original
        // type.
        throw;
    }
}

// The key as it stands after the rename moved its files.
SSHKeyItem applyingRenameResult(SSHKeyItem key, const SSHKeyRenameResult &result)
{
    // moved maps a path through renamedPaths and keeps the path as it was when the rename did not
    // move it.
    const auto moved = [&](const QString &path) { return result.renamedPaths.value(path, path); };
    // When the main file has no entry, it falls back to primaryPath rather than to itself.
    // Example: primaryPath ~/.ssh/b and renamedPaths {~/.ssh/a → ~/.ssh/b, ~/.ssh/a.pub →
    // ~/.ssh/b.pub} give filePath and id ~/.ssh/b, name b, and public path ~/.ssh/b.pub.
    key.filePath = result.renamedPaths.value(key.filePath, result.primaryPath);
    key.id = result.primaryPath;
    key.name = QFileInfo(result.primaryPath).fileName();
    if (key.publicKeyPath)
        key.publicKeyPath = moved(*key.publicKeyPath);
    if (key.privateKeyPath)
        key.privateKeyPath = moved(*key.privateKeyPath);
    return key;
}

// The operations' bodies. Plain functions taking everything as parameters: a coroutine lambda's
// captures would live in its closure, not in the coroutine frame.

QCoro::Task<void> readKeys(AppModel::KeyOperationContext operation, std::optional<QString> previousSelection)
{
    // Set only after every step has succeeded, so the loaded directory is recorded only for a
    // complete load.
    bool loaded = false;
    try {
        // false means the normalised path is no longer the workspace. The load then ends with the
        // list untouched and no directory recorded. A throw from the check lands in the catch
        // below as a load error.
        if (!operation.validateWorkspace())
            co_return;
        co_await operation.reload();
        // refreshAgentLoadedKeys swallows errors from the agent query, so an unreachable agent
        // does not fail the load.
        co_await operation.model().refreshAgentLoadedKeys();
        // Also after a workspace switch: the selection must name a key that is shown now.
        operation.list().selectShownOrFirst(previousSelection);
        loaded = true;
    } catch (...) {
        // A failure that belongs to a workspace switched away from is dropped. In the current one,
        // the lists are emptied so that no stale keys stay beside the error line. Nothing is
        // rethrown.
        if (operation.isCurrent()) {
            operation.clear();
            operation.list().setErrorMessage(QStringLiteral("Unable to load SSH keys: ") + currentErrorDescription());
        }
    }
    if (loaded && operation.isCurrent())
        operation.list().setLoadedDirectoryPath(operation.path());
}

QCoro::Task<void> deleteKey(AppModel::KeyOperationContext operation, SSHKeyItem key)
{
    AppModel &model = operation.model();
    // Taken before the delete so that a neighbour can be selected afterwards. A key that is not
    // displayed counts as position 0.
    const qint64 position = operation.list().displayed().positionOf(key.id).value_or(0);
    co_await announcingFailure(model, operation.keyStorage().deleteKey(key),
                               QStringLiteral("Unable to delete %1: ").arg(key.name));
    // After a switch, only a failure notice can have appeared; the success notice and the reload
    // are skipped.
    if (!operation.isCurrent())
        co_return;
    model.showNotification(QStringLiteral("Deleted %1").arg(key.name), AppNotificationKind::success);
    // A failed reload sets the error line and is passed on, so the selection step below is not
    // reached.
    co_await operation.reloadAsLoad(QStringLiteral("Deleted %1, but could not refresh SSH keys").arg(key.name));
    // Example: deleting row 2 of 5 selects the new row 2. Deleting row 4 of 5 leaves 4 rows, so
    // the position is clamped to 3, the last row.
    if (operation.isCurrent())
        operation.selectNear(operation.list().displayed(), position);
}

QCoro::Task<void> updateComment(AppModel::KeyOperationContext operation, SSHKeyItem key, QString comment)
{
    co_await announcingFailure(operation.model(), operation.keyStorage().updateComment(key, comment),
                               QStringLiteral("Unable to update comment for %1: ").arg(key.name));
    // The key's id is reselected: a comment change moves no file.
    co_await operation.reloadSelecting(key.id, QStringLiteral("Updated comment, but could not refresh SSH keys"));
}

QCoro::Task<void> changePassphrase(AppModel::KeyOperationContext operation, SSHKeyItem key, QString oldPassphrase,
                                   QString newPassphrase)
{
    AppModel &model = operation.model();
    // The wording follows the key's state before the change. For an unprotected key named k, the
    // failure notice reads "Unable to add passphrase for k" and the success notice reads "Added
    // passphrase for k".
    const bool hadPassphrase = key.isPassphraseProtected;
    const QString verb = hadPassphrase ? QStringLiteral("change") : QStringLiteral("add");
    const QString past = hadPassphrase ? QStringLiteral("Changed") : QStringLiteral("Added");
    try {
        // Awaited in its own try rather than through announcingFailure, because this notice text
        // is built without the "prefix: description" form.
        co_await operation.keyStorage().changePassphrase(key, oldPassphrase, newPassphrase);
    } catch (...) {
        model.showFailureNotice(QStringLiteral("Unable to %1 passphrase for %2").arg(verb, key.name),
                                std::current_exception());
        throw;
    }
    if (!operation.isCurrent())
        co_return;
    co_await operation.reloadAsLoad(QStringLiteral("%1 passphrase, but could not refresh SSH keys").arg(past));
    if (!operation.isCurrent())
        co_return;
    // No list kind is given, so the shown list stays as it is. The id is unchanged because only
    // the file contents change.
    operation.selectKey(key.id, std::nullopt);
    // The success notice comes only after the reload has succeeded in the current workspace.
    // Delete, by contrast, announces before it reloads.
    model.showNotification(QStringLiteral("%1 passphrase for %2").arg(past, key.name), AppNotificationKind::success);
}

QCoro::Task<void> renameKey(AppModel::KeyOperationContext operation, SSHKeyItem key, QString newName)
{
    AppModel &model = operation.model();
    const QString failurePrefix = QStringLiteral("Unable to rename %1: ").arg(key.name);
    // renamed maps each old path to its new one. Its primaryPath is the key's new id.
    const SSHKeyRenameResult renamed =
        co_await announcingFailure(model, operation.keyStorage().rename(key, newName), failurePrefix);

    // The config of the directory the key was renamed in, even if the user switched meanwhile.
    std::exception_ptr configFailure;
    try {
        // Rewrites config lines that name the old paths, using the model's current indentation and
        // backup limit. The path is the operation's own, not the model's.
        co_await operation.configStorage().renameIdentityFileReferences(
            renamed.renamedPaths, operation.path(), model.hostPropertyIndentation(), int(model.configBackupLimit()));
    } catch (...) {
        configFailure = std::current_exception();
    }
    // The config still names the old paths, so the key files are renamed back.
    // applyingRenameResult describes the key at its new paths, and key.name, the old name, is the
    // target.
    if (configFailure) {
        std::exception_ptr rollbackFailure;
        try {
            co_await operation.keyStorage().rename(applyingRenameResult(key, renamed), key.name);
        } catch (...) {
            rollbackFailure = std::current_exception();
        }
        // The files are back where they were, so only the config error is reported and rethrown.
        if (!rollbackFailure) {
            model.showFailureNotice(failurePrefix + errorDescription(configFailure), configFailure);
            std::rethrow_exception(configFailure);
        }
        // The rollback failed as well. Both errors travel in one KeyRenameRecoveryError, so the
        // notice and the caller see both of them.
        std::exception_ptr failure =
            std::make_exception_ptr(KeyRenameRecoveryError(configFailure, rollbackFailure));
        model.showFailureNotice(failurePrefix + errorDescription(failure), failure);
        std::rethrow_exception(failure);
    }

    // Selects by primaryPath, which is the id applyingRenameResult gives the renamed key.
    co_await operation.reloadSelecting(renamed.primaryPath, QStringLiteral("Renamed key, but could not refresh SSH keys"));
}

QCoro::Task<void> duplicateKey(AppModel::KeyOperationContext operation, SSHKeyItem key, QString newName)
{
    // The storage returns the copy's id, which is then selected after the reload.
    const QString copyID = co_await announcingFailure(operation.model(), operation.keyStorage().duplicate(key, newName),
                                                      QStringLiteral("Unable to duplicate %1: ").arg(key.name));
    co_await operation.reloadSelecting(copyID, QStringLiteral("Duplicated key, but could not refresh SSH keys"));
}

QCoro::Task<void> generate(AppModel::KeyOperationContext operation, SSHKeyGenerationRequest request)
{
    AppModel &model = operation.model();
    // Generation reports the bare description: the key store's texts already say what failed.
    const QString newID =
        co_await announcingFailure(model, operation.keyStorage().generateKey(request, operation.path()), {});
    if (!operation.isCurrent())
        co_return;
    // With an empty prefix, a failed reload shows the error description alone on the error line.
    co_await operation.reloadAsLoad({});
    if (!operation.isCurrent())
        co_return;
    // Switches to the complete-pairs list first, so the new key is searched for among the shown
    // complete pairs.
    operation.selectKey(newID, SSHKeyListKind::completePairs);
    co_await model.refreshAgentLoadedKeys();
    // This notice comes after the agent refresh, which does not throw on agent errors.
    model.showNotification(QStringLiteral("Generated %1").arg(request.fileName), AppNotificationKind::success);
}

} // namespace

QCoro::Task<void> AppModel::loadKeysIfNeeded()
{
    co_await loadIfNeeded(keyList_.loadedDirectoryPath(), keyList_.runningLoad(), &AppModel::loadKeysAsync);
}

void AppModel::loadKeys()
{
    startOnNextTurn([this] { return loadKeysAsync(); });
}

QCoro::Task<void> AppModel::loadKeysAsync()
{
    // Captured before the load replaces the list, so that readKeys can reselect the same key
    // afterwards.
    const std::optional<QString> previousSelection = selectedKeyID();
    // Held in a local for the whole coroutine, so the running-load record lasts until the load has
    // finished.
    const JoinableLoad::Scope running = keyList_.runningLoad().begin(sshDirectoryPath_);
    // With requiresWriteAccess false, runOperation does not refuse a load in read-only mode.
    co_await runOperation(keyList_, { .requiresWriteAccess = false },
                          [previousSelection](KeyOperationContext operation) {
                              return readKeys(operation, previousSelection);
                          });
    refreshCanRevealSSHDirectory();
}

QCoro::Task<void> AppModel::refreshAgentLoadedKeys()
{
    QSet<QString> fingerprints;
    try {
        // On an error the set stays empty, so no key shows as loaded in the agent.
        fingerprints = co_await agentService_->loadedFingerprints();
    } catch (...) {
        // An agent that cannot be asked holds nothing we know of.
    }
    setLoadedAgentFingerprints(std::move(fingerprints));
}

QCoro::Task<void> AppModel::copyPublicKey(SSHKeyItem key)
{
    // A read failure has already shown a danger notice when nullopt comes back.
    const std::optional<QString> contents = co_await keyFileText(
        *this, keyStorage_->publicKeyContents(key), QStringLiteral("Unable to copy public key for %1: ").arg(key.name));
    if (!contents)
        co_return;
    keyActions_->copyToPasteboard(*contents);
    showNotification(QStringLiteral("Public key was copied to the clipboard"), AppNotificationKind::success);
}

QCoro::Task<void> AppModel::copyPrivateKey(SSHKeyItem key)
{
    const QString failurePrefix = QStringLiteral("Unable to copy private key for %1: ").arg(key.name);
    // Stays false when asking for confirmation throws, so a failed dialog never copies the key.
    bool isAllowed = false;
    try {
        isAllowed = co_await shouldCopyPrivateKey(key.name);
    } catch (...) {
        showNotification(failurePrefix + currentErrorDescription(), AppNotificationKind::danger);
    }
    if (!isAllowed)
        co_return;
    const std::optional<QString> contents =
        co_await keyFileText(*this, keyStorage_->privateKeyContents(key), failurePrefix);
    if (!contents)
        co_return;
    // Read after the file: the setting may have changed while the key was read.
    const int clearSeconds = clipboardClearSeconds();
    // The clear delay is passed as seconds, converted to double.
    keyActions_->copySensitiveToPasteboard(*contents, double(clearSeconds));
    showNotification(privateKeyCopyNotification(clearSeconds), AppNotificationKind::success);
}

QCoro::Task<void> AppModel::copySelectedPublicKey()
{
    if (const std::optional<SSHKeyItem> key = selectedKey())
        co_await copyPublicKey(*key);
}

QCoro::Task<void> AppModel::copySelectedPrivateKey()
{
    if (const std::optional<SSHKeyItem> key = selectedKey())
        co_await copyPrivateKey(*key);
}

void AppModel::copySelectedFingerprint()
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        return;
    keyActions_->copyFingerprint(*key);
    showNotification(QStringLiteral("Fingerprint was copied to the clipboard"), AppNotificationKind::success);
}

void AppModel::revealSSHDirectoryInFinder()
{
    if (canRevealSSHDirectoryInFinder())
        keyActions_->openDirectory(sshDirectoryPath_);
}

void AppModel::revealSelectedKeyInFinder()
{
    if (const std::optional<SSHKeyItem> key = selectedKey())
        keyActions_->reveal(*key);
}

QCoro::Task<bool> AppModel::shouldCopyPrivateKey(QString keyName)
{
    // No dialog is shown when the setting is off or the question was suppressed earlier in this
    // process.
    if (!confirmPrivateKeyCopy() || isPrivateKeyCopyConfirmationSuppressed_)
        co_return true;
    // The local copy shares ownership, so the confirmer stays alive across the await even if the
    // model's member is replaced meanwhile.
    const std::shared_ptr<PrivateKeyCopyConfirming> confirmer = privateKeyCopyConfirmer_;
    if (!co_await confirmer->confirmCopy(keyName))
        co_return false;
    // Kept here, so that turning the setting off and on again does not bring the question back.
    if (confirmer->suppressConfirmationUntilAppRestarts())
        isPrivateKeyCopyConfirmationSuppressed_ = true;
    co_return true;
}

QString AppModel::privateKeyCopyNotification(int clearSeconds)
{
    // Zero or less gives the plain text. For example, 30 gives "Private key copied - clearing in
    // 30s".
    if (clearSeconds <= 0)
        return QStringLiteral("Private key was copied to the clipboard");
    return QStringLiteral("Private key copied - clearing in %1s").arg(clearSeconds);
}

QCoro::Task<void> AppModel::deleteSelectedKey()
{
    if (const std::optional<SSHKeyItem> key = selectedKey())
        co_await runOperation(keyList_, {}, [key = *key](KeyOperationContext operation) { return deleteKey(operation, key); });
}

QCoro::Task<void> AppModel::updateSelectedKeyComment(QString comment)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    co_await runOperation(keyList_, {}, [key = *key, comment](KeyOperationContext operation) {
        return updateComment(operation, key, comment);
    });
}

QCoro::Task<void> AppModel::changeSelectedKeyPassphrase(QString oldPassphrase, QString newPassphrase)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    co_await runOperation(keyList_, {}, [key = *key, oldPassphrase, newPassphrase](KeyOperationContext operation) {
        return changePassphrase(operation, key, oldPassphrase, newPassphrase);
    });
}

QCoro::Task<void> AppModel::renameSelectedKey(QString newName)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    co_await runOperation(keyList_, {}, [key = *key, newName](KeyOperationContext operation) {
        return renameKey(operation, key, newName);
    });
}

QCoro::Task<void> AppModel::duplicateSelectedKey(QString newName)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    // requiresWriteAccess false: runOperation lets duplication run in read-only mode.
    co_await runOperation(keyList_, { .requiresWriteAccess = false },
                          [key = *key, newName](KeyOperationContext operation) {
                              return duplicateKey(operation, key, newName);
                          });
}

QCoro::Task<void> AppModel::generateKey(SSHKeyGenerationRequest request)
{
    // Like duplication, generation is not refused by runOperation in read-only mode.
    co_await runOperation(keyList_, { .requiresWriteAccess = false },
                          [request](KeyOperationContext operation) { return generate(operation, request); });
}

QCoro::Task<std::optional<QString>> AppModel::availableKeyName(QString name)
{
    try {
        // Any storage error becomes nullopt, with no notice.
        co_return co_await keyStorage_->availableKeyName(name, sshDirectoryPath_);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace velmora
