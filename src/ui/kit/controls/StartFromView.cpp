/*
 * Defers a model operation to the next event-loop turn and turns any exception it throws into a
 * danger notification, unless the model already reported that exception.
 */
#include "kit/controls/StartFromView.h"

#include "AppModel.h"
#include "common/AppError.h"

#include <QPointer>
#include <QTimer>

namespace velmora {

namespace {

QCoro::Task<void> runReportingFailure(QPointer<AppModel> model, std::function<QCoro::Task<void>()> operation)
{
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    // The model is checked again because it may have been destroyed while the operation was
    // suspended.
    if (failure && model && !model->isFailureReported(failure))
        model->showNotification(errorDescription(failure), AppNotificationKind::danger);
}

} // namespace

void startFromView(QObject *context, AppModel *model, std::function<QCoro::Task<void>()> operation)
{
    QTimer::singleShot(0, context, [model = QPointer(model), operation = std::move(operation)]() mutable {
        if (model)
            runReportingFailure(model, std::move(operation));
    });
}

} // namespace velmora
