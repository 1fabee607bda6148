#include "AppModel.h"

namespace velmora {

// Placeholders until the config operations are built: each returns at once and changes nothing.

QCoro::Task<void> AppModel::loadConfigIfNeeded() { co_return; }

void AppModel::loadConfig() { }

QCoro::Task<void> AppModel::loadConfigAsync() { co_return; }

void AppModel::scheduleAutoConfigReachabilityCheckIfNeeded() { }

void AppModel::revealConfigInFinder() { }

QCoro::Task<void> AppModel::addConfigHost(SSHConfigHostSaveRequest) { co_return; }

QCoro::Task<void> AppModel::updateConfigHost(SSHConfigEntry, SSHConfigHostSaveRequest) { co_return; }

QCoro::Task<void> AppModel::deleteSelectedConfigEntry() { co_return; }

QCoro::Task<void> AppModel::createEmptyConfigFile() { co_return; }

} // namespace velmora
