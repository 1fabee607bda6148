#include "AppModel.h"

namespace velmora {

// Placeholders until the remote-session operations are built: each returns at once and changes
// nothing.

QCoro::Task<void> AppModel::connectWithSelectedKey(QString, int, bool, QString) { co_return; }

QCoro::Task<void> AppModel::deploySelectedKeyInApp(QString, int, QString, bool, QString) { co_return; }

QCoro::Task<void> AppModel::runSelectedKeySSHCopyIDInTerminal(QString, int, bool, QString) { co_return; }

QCoro::Task<void> AppModel::saveKeyTargetToConfigIfNeeded(SSHKeyItem, QString, int, bool, QString) { co_return; }

QList<DeployableSSHPublicKeyOption> AppModel::deployablePublicKeyOptions() const { return {}; }

std::optional<QString> AppModel::defaultDeployPublicKeyPath(const SSHConfigEntry &) const { return std::nullopt; }

void AppModel::connectToConfigHost(const SSHConfigEntry &) { }

void AppModel::copySSHCommand(const SSHConfigEntry &) { }

QCoro::Task<void> AppModel::deployPublicKey(SSHConfigEntry, QString, QString) { co_return; }

void AppModel::runSSHCopyIDInTerminal(const SSHConfigEntry &, const QString &) { }

} // namespace velmora
