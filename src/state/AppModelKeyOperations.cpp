#include "AppModel.h"

#include "KeyRenameRecoveryError.h"
#include "WorkspaceMutationRunner.h"
#include "common/AppError.h"
#include "common/TextRules.h"

#include <QFileInfo>

#include <algorithm>

// The bodies that run inside a busy wrapper are coroutine lambdas without captures: a coroutine
// keeps its parameters in its frame, but a lambda's captures only in the closure, which may be
// gone when it resumes. Declared inside the model's members, they reach its private services.

namespace velmora {

namespace {

QString currentErrorDescription() { return errorDescription(std::current_exception()); }

// The text a key file read gives, or nothing once a notice has said why there is none.
QCoro::Task<std::optional<QString>> keyFileText(AppModel &model, QCoro::Task<QString> reading, QString failurePrefix)
{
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
        model.showNotification(failurePrefix + currentErrorDescription(), AppNotificationKind::danger);
        throw;
    }
}

// The key as it stands after the rename moved its files.
SSHKeyItem applyingRenameResult(SSHKeyItem key, const SSHKeyRenameResult &result)
{
    const auto moved = [&](const QString &path) { return result.renamedPaths.value(path, path); };
    key.filePath = result.renamedPaths.value(key.filePath, result.primaryPath);
    key.id = result.primaryPath;
    key.name = QFileInfo(result.primaryPath).fileName();
    if (key.publicKeyPath)
        key.publicKeyPath = moved(*key.publicKeyPath);
    if (key.privateKeyPath)
        key.privateKeyPath = moved(*key.privateKeyPath);
    return key;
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
    const auto load = [](AppModel &model, std::optional<QString> previousSelection,
                         QString path) -> QCoro::Task<void> {
        bool loaded = false;
        try {
            if (!model.isCurrentWorkspace(model.validateWorkspaceDirectory(path)))
                co_return;
            co_await model.reloadKeyInventory(path);
            co_await model.refreshAgentLoadedKeys();
            // Also after a workspace switch: the selection must name a key that is shown now.
            model.selectDisplayedKey(previousSelection);
            loaded = true;
        } catch (...) {
            if (model.isCurrentWorkspace(path)) {
                model.assignKeyInventory({}, {});
                model.setSelectedKeyID(std::nullopt);
                model.setKeyErrorMessage(QStringLiteral("Unable to load SSH keys: ") + currentErrorDescription());
            }
        }
        if (loaded && model.isCurrentWorkspace(path))
            model.setLoadedKeysDirectoryPath(path);
    };
    const std::optional<QString> previousSelection = selectedKeyID();
    const QString path = sshDirectoryPath_;
    const JoinableLoad::Scope running = keyList_.runningLoad().begin(path);
    co_await withKeyOperation({ .errorLine = true }, [&] { return load(*this, previousSelection, path); });
    refreshCanRevealSSHDirectory();
}

QCoro::Task<void> AppModel::refreshAgentLoadedKeys()
{
    QSet<QString> fingerprints;
    try {
        fingerprints = co_await agentService_->loadedFingerprints();
    } catch (...) {
        // An agent that cannot be asked holds nothing we know of.
    }
    setLoadedAgentFingerprints(std::move(fingerprints));
}

QCoro::Task<void> AppModel::copyPublicKey(SSHKeyItem key)
{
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
    if (!confirmPrivateKeyCopy() || isPrivateKeyCopyConfirmationSuppressed_)
        co_return true;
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
    if (clearSeconds <= 0)
        return QStringLiteral("Private key was copied to the clipboard");
    return QStringLiteral("Private key copied - clearing in %1s").arg(clearSeconds);
}

QCoro::Task<void> AppModel::deleteSelectedKey()
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    const QList<SSHKeyItem> &shown = displayedKeys();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](const SSHKeyItem &item) { return text::canonicallyEqual(item.id, key->id); });
    const qint64 position = found == shown.end() ? 0 : qint64(found - shown.begin());

    const auto body = [](AppModel &model, SSHKeyItem key, qint64 position, QString path) -> QCoro::Task<void> {
        co_await announcingFailure(model, model.keyStorage_->deleteKey(key),
                                   QStringLiteral("Unable to delete %1: ").arg(key.name));
        if (!model.isCurrentWorkspace(path))
            co_return;
        model.showNotification(QStringLiteral("Deleted %1").arg(key.name), AppNotificationKind::success);
        co_await model.reloadKeyInventoryAsLoad(path,
                                                QStringLiteral("Deleted %1, but could not refresh SSH keys").arg(key.name));
        if (model.isCurrentWorkspace(path))
            WorkspaceMutationRunner(model).selectNextVisibleKey(position);
    };
    WorkspaceMutationRunner runner(*this);
    co_await runner.runKeyMutation({ .requiresWriteAccess = true, .resetErrorLine = true }, [&](QString path) { return body(*this, *key, position, path); });
}

QCoro::Task<void> AppModel::updateSelectedKeyComment(QString comment)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    const auto body = [](AppModel &model, SSHKeyItem key, QString comment, QString path) -> QCoro::Task<void> {
        co_await announcingFailure(model, model.keyStorage_->updateComment(key, comment),
                                   QStringLiteral("Unable to update comment for %1: ").arg(key.name));
        co_await model.reloadKeyInventoryPreservingSelection(key.id, path,
                                                             QStringLiteral("Updated comment, but could not refresh SSH keys"));
    };
    WorkspaceMutationRunner runner(*this);
    co_await runner.runKeyMutation({ .requiresWriteAccess = true, .resetErrorLine = true }, [&](QString path) { return body(*this, *key, comment, path); });
}

QCoro::Task<void> AppModel::changeSelectedKeyPassphrase(QString oldPassphrase, QString newPassphrase)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    const auto body = [](AppModel &model, SSHKeyItem key, QString oldPassphrase, QString newPassphrase,
                         QString path) -> QCoro::Task<void> {
        const bool hadPassphrase = key.isPassphraseProtected;
        const QString verb = hadPassphrase ? QStringLiteral("change") : QStringLiteral("add");
        const QString past = hadPassphrase ? QStringLiteral("Changed") : QStringLiteral("Added");
        try {
            co_await model.keyStorage_->changePassphrase(key, oldPassphrase, newPassphrase);
        } catch (...) {
            model.showNotification(QStringLiteral("Unable to %1 passphrase for %2").arg(verb, key.name),
                                   AppNotificationKind::danger);
            throw;
        }
        if (!model.isCurrentWorkspace(path))
            co_return;
        co_await model.reloadKeyInventoryAsLoad(path, QStringLiteral("%1 passphrase, but could not refresh SSH keys").arg(past));
        if (!model.isCurrentWorkspace(path))
            co_return;
        WorkspaceMutationRunner(model).restoreSelectedKey(key.id, std::nullopt);
        model.showNotification(QStringLiteral("%1 passphrase for %2").arg(past, key.name), AppNotificationKind::success);
    };
    WorkspaceMutationRunner runner(*this);
    co_await runner.runKeyMutation({ .requiresWriteAccess = true, .resetErrorLine = true }, [&](QString path) {
        return body(*this, *key, oldPassphrase, newPassphrase, path);
    });
}

QCoro::Task<void> AppModel::renameSelectedKey(QString newName)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    const auto body = [](AppModel &model, SSHKeyItem key, QString newName, QString path) -> QCoro::Task<void> {
        const QString failurePrefix = QStringLiteral("Unable to rename %1: ").arg(key.name);
        const SSHKeyRenameResult renamed =
            co_await announcingFailure(model, model.keyStorage_->rename(key, newName), failurePrefix);

        // The config of the directory the key was renamed in, even if the user switched meanwhile.
        std::exception_ptr configFailure;
        try {
            co_await model.configStorage_->renameIdentityFileReferences(
                renamed.renamedPaths, path, model.hostPropertyIndentation(), int(model.configBackupLimit()));
        } catch (...) {
            configFailure = std::current_exception();
        }
        if (configFailure) {
            std::exception_ptr rollbackFailure;
            try {
                co_await model.rollbackRenamedKey(key, renamed);
            } catch (...) {
                rollbackFailure = std::current_exception();
            }
            if (!rollbackFailure) {
                model.showNotification(failurePrefix + errorDescription(configFailure), AppNotificationKind::danger);
                std::rethrow_exception(configFailure);
            }
            const KeyRenameRecoveryError failure(configFailure, rollbackFailure);
            model.showNotification(failurePrefix + failure.description(), AppNotificationKind::danger);
            throw failure;
        }

        co_await model.reloadKeyInventoryPreservingSelection(renamed.primaryPath, path,
                                                             QStringLiteral("Renamed key, but could not refresh SSH keys"));
    };
    WorkspaceMutationRunner runner(*this);
    co_await runner.runKeyMutation({ .requiresWriteAccess = true, .resetErrorLine = true }, [&](QString path) { return body(*this, *key, newName, path); });
}

QCoro::Task<void> AppModel::rollbackRenamedKey(SSHKeyItem key, SSHKeyRenameResult renameResult)
{
    co_await keyStorage_->rename(applyingRenameResult(key, renameResult), key.name);
}

QCoro::Task<void> AppModel::duplicateSelectedKey(QString newName)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    const auto body = [](AppModel &model, SSHKeyItem key, QString newName, QString path) -> QCoro::Task<void> {
        const QString copyID = co_await announcingFailure(model, model.keyStorage_->duplicate(key, newName),
                                                          QStringLiteral("Unable to duplicate %1: ").arg(key.name));
        co_await model.reloadKeyInventoryPreservingSelection(
            copyID, path, QStringLiteral("Duplicated key, but could not refresh SSH keys"));
    };
    WorkspaceMutationRunner runner(*this);
    co_await runner.runKeyMutation({ .requiresWriteAccess = false, .resetErrorLine = true }, [&](QString path) { return body(*this, *key, newName, path); });
}

QCoro::Task<void> AppModel::generateKey(SSHKeyGenerationRequest request)
{
    const auto body = [](AppModel &model, SSHKeyGenerationRequest request, QString path) -> QCoro::Task<void> {
        // Generation reports the bare description: the key store's texts already say what failed.
        const QString newID = co_await announcingFailure(model, model.keyStorage_->generateKey(request, path), {});
        if (!model.isCurrentWorkspace(path))
            co_return;
        co_await model.reloadKeyInventoryAsLoad(path, {});
        if (!model.isCurrentWorkspace(path))
            co_return;
        WorkspaceMutationRunner(model).restoreSelectedKey(newID, SSHKeyListKind::completePairs);
        co_await model.refreshAgentLoadedKeys();
        model.showNotification(QStringLiteral("Generated %1").arg(request.fileName), AppNotificationKind::success);
    };
    WorkspaceMutationRunner runner(*this);
    co_await runner.runKeyMutation({ .requiresWriteAccess = false, .resetErrorLine = true }, [&](QString path) { return body(*this, request, path); });
}

QCoro::Task<std::optional<QString>> AppModel::availableKeyName(QString name)
{
    try {
        co_return co_await keyStorage_->availableKeyName(name, sshDirectoryPath_);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace velmora
