#pragma once

#include <QCoroTask>

#include <functional>

class QObject;

namespace velmora {

class AppModel;

// How a button or a view starts a model operation that no sheet follows: the operation (a plain
// callable returning the model's task, values copied in) starts on the next turn of the event
// loop and nobody awaits it. Nothing starts when `context` is gone by then, and nothing touches
// `context` afterwards. Every exception ends here: one that the model did not report itself
// becomes a danger notice with its description, whatever other notices came meanwhile.
void startFromView(QObject *context, AppModel *model, std::function<QCoro::Task<void>()> operation);

} // namespace velmora
