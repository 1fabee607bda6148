#include "AppModel.h"

namespace velmora {

// Placeholders until the known_hosts operations are built: each returns at once and changes
// nothing.

QCoro::Task<void> AppModel::loadKnownHostsIfNeeded() { co_return; }

void AppModel::loadKnownHosts() { }

QCoro::Task<void> AppModel::loadKnownHostsAsync() { co_return; }

void AppModel::revealKnownHostsInFinder() { }

QCoro::Task<void> AppModel::createEmptyKnownHostsFile() { co_return; }

QCoro::Task<void> AppModel::deleteSelectedKnownHostEntry() { co_return; }

QCoro::Task<void> AppModel::scanAndAddKnownHost(QString, int) { co_return; }

void AppModel::copyKnownHostFingerprint(const SSHKnownHostEntry &) { }

void AppModel::copyKnownHostPublicKeyLine(const SSHKnownHostEntry &) { }

} // namespace velmora
