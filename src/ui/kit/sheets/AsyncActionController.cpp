/*
 * Runs one deferred asynchronous operation at a time and reports its busy flag and error text
 * through change signals. run() marks the controller busy, clears the error and takes a new
 * generation number, then queues a zero-delay timer whose lambda starts the perform coroutine only
 * if that number is still the latest. perform awaits the operation, then acts only while the
 * QPointer is alive and the generation still matches. A success runs onSuccess and leaves busy on.
 * A failure sets the error, clears busy and calls onFailure. cancel() and every later run() bump
 * the counter, which makes older runs stale.
 */
#include "kit/sheets/AsyncActionController.h"

#include "common/AppError.h"

#include <QTimer>

namespace velmora {

AsyncActionController::AsyncActionController(QObject *parent)
    : QObject(parent)
{
}

void AsyncActionController::run(Operation operation, SuccessAction onSuccess, FailureAction onFailure)
{
    setPerforming(true);
    setErrorMessage(std::nullopt);
    // Each run takes the next number: after two runs generation_ is 2, so the first run's timer
    // lambda and coroutine, holding 1, find themselves stale and do nothing.
    const quint64 generation = ++generation_;
    // Not inside the click that asked for it: the model's work begins on the next turn.
    QTimer::singleShot(0, this, [this, generation, operation = std::move(operation), onSuccess = std::move(onSuccess),
                                 onFailure = std::move(onFailure)]() mutable {
        // perform is static and holds a QPointer rather than this, so it can outlive the
        // controller and see that it is gone once the await ends.
        if (isCurrent(generation))
            perform(this, generation, std::move(operation), std::move(onSuccess), std::move(onFailure));
    });
}

// Bumping the counter is enough: a pending timer or awaiting coroutine compares against it and
// drops out.
void AsyncActionController::cancel() { ++generation_; }

QCoro::Task<void> AsyncActionController::perform(QPointer<AsyncActionController> controller, quint64 generation,
                                                 Operation operation, SuccessAction onSuccess, FailureAction onFailure)
{
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        // Any exception, of any type, counts as a failure; the pointer keeps it for
        // errorDescription and onFailure.
        failure = std::current_exception();
    }
    // Checked again after each change: a slot may close the sheet, or run it anew.
    const auto stillCurrent = [&] { return controller && controller->isCurrent(generation); };
    if (!stillCurrent())
        co_return;
    if (!failure) {
        if (onSuccess)
            onSuccess();
        co_return;
    }
    controller->setErrorMessage(errorDescription(failure));
    // The errorMessageChanged slots may already have cancelled, rerun or deleted the controller.
    if (stillCurrent())
        controller->setPerforming(false);
    if (stillCurrent() && onFailure)
        onFailure(failure);
}

void AsyncActionController::setPerforming(bool performing)
{
    // Emits only on a real change, so repeated calls send no duplicate signals.
    if (performing == isPerforming_)
        return;
    isPerforming_ = performing;
    emit isPerformingChanged(performing);
}

void AsyncActionController::setErrorMessage(std::optional<QString> message)
{
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged(errorMessage_);
}

} // namespace velmora
