#include "AppModel.h"

namespace velmora {

QCoro::Task<void> AppModel::addSelectedKeyToAgent(std::optional<QString> passphrase, bool storeInKeychain)
{
    const std::optional<SSHKeyItem> key = selectedKey();
    if (!key || !key->privateKeyPath)
        co_return;
    // Every failure reaches the caller untouched: the Keys screen asks for a passphrase when it is
    // passphraseRequired. Once the key is in the agent the operation has succeeded, also when the
    // keyring would not keep its passphrase: that is a warning, not a failure.
    const SSHAgentAddResult added = co_await agentService_->addKey(*key->privateKeyPath, passphrase, storeInKeychain);
    co_await refreshAgentLoadedKeys();
    if (added.keyringFailure) {
        showNotification(QStringLiteral("Added %1 to ssh-agent, but its passphrase was not stored in the keyring: %2")
                             .arg(key->name, *added.keyringFailure),
                         AppNotificationKind::warning);
        co_return;
    }
    const QString keyring = added.passphraseStored ? QStringLiteral(" and keyring") : QString();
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
