#include "AppModel.h"

namespace velmora {

// Placeholders until the workspace and ssh-keygen operations are built: each returns at once and
// changes nothing.

QCoro::Task<void> AppModel::changeSSHDirectory(QString) { co_return; }

void AppModel::resetWorkspaceState(const QString &) { }

QCoro::Task<void> AppModel::setSSHKeygenPath(QString) { co_return; }

QCoro::Task<void> AppModel::resetSSHKeygenPath() { co_return; }

void AppModel::refreshSSHKeygenStatus() { }

} // namespace velmora
