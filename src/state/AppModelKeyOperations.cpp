#include "AppModel.h"

namespace velmora {

// Placeholders until the key operations are built: each returns at once and changes nothing.

QCoro::Task<void> AppModel::loadKeysIfNeeded() { co_return; }

void AppModel::loadKeys() { }

QCoro::Task<void> AppModel::loadKeysAsync() { co_return; }

QCoro::Task<void> AppModel::refreshAgentLoadedKeys() { co_return; }

QCoro::Task<void> AppModel::copyPublicKey(SSHKeyItem) { co_return; }

QCoro::Task<void> AppModel::copyPrivateKey(SSHKeyItem) { co_return; }

QCoro::Task<void> AppModel::copySelectedPublicKey() { co_return; }

QCoro::Task<void> AppModel::copySelectedPrivateKey() { co_return; }

void AppModel::copySelectedFingerprint() { }

void AppModel::revealSSHDirectoryInFinder() { }

void AppModel::revealSelectedKeyInFinder() { }

bool AppModel::shouldCopyPrivateKey(const QString &) { return false; }

std::shared_ptr<PrivateKeyCopyConfirming> AppModel::privateKeyCopyConfirmer() const { return nullptr; }

QString AppModel::privateKeyCopyNotification(int) { return {}; }

QCoro::Task<void> AppModel::deleteSelectedKey() { co_return; }

QCoro::Task<void> AppModel::updateSelectedKeyComment(QString) { co_return; }

QCoro::Task<void> AppModel::changeSelectedKeyPassphrase(QString, QString) { co_return; }

QCoro::Task<void> AppModel::renameSelectedKey(QString) { co_return; }

QCoro::Task<void> AppModel::rollbackRenamedKey(SSHKeyItem, SSHKeyRenameResult) { co_return; }

QCoro::Task<void> AppModel::duplicateSelectedKey(QString) { co_return; }

QCoro::Task<void> AppModel::generateKey(SSHKeyGenerationRequest) { co_return; }

QCoro::Task<std::optional<QString>> AppModel::availableKeyName(QString) { co_return std::nullopt; }

} // namespace velmora
