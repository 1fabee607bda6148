#include "AppModel.h"

namespace velmora {

QCoro::Task<void> AppModel::addSelectedKeyToAgent(std::optional<QString> passphrase, bool storeInKeychain)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->privateKeyPath)
        co_return;
    // Every failure reaches the caller untouched: the Keys screen asks for a passphrase when it is
    // passphraseRequired, and a passphrase that could not be kept is a failure, not a success.
    co_await agentService_->addKey(*key->privateKeyPath, passphrase, storeInKeychain);
    co_await refreshAgentLoadedKeys();
    const QString keyring = storeInKeychain ? QStringLiteral(" and keyring") : QString();
    showNotification(QStringLiteral("Added %1 to ssh-agent").arg(key->name) + keyring, AppNotificationKind::success);
}

QCoro::Task<void> AppModel::removeSelectedKeyFromAgent()
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key)
        co_return;
    co_await agentService_->removeKey(key->privateKeyPath, key->publicKeyPath);
    co_await refreshAgentLoadedKeys();
    showNotification(QStringLiteral("Removed %1 from ssh-agent").arg(key->name), AppNotificationKind::success);
}

} // namespace velmora
