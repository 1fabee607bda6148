#include "AppModel.h"

namespace velmora {

// Placeholders until the agent operations are built: each returns at once and changes nothing.

QCoro::Task<void> AppModel::addSelectedKeyToAgent(std::optional<QString>, bool) { co_return; }

QCoro::Task<void> AppModel::removeSelectedKeyFromAgent() { co_return; }

} // namespace velmora
