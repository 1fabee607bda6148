#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace velmora {

// Runs the one asynchronous action of a sheet and keeps what the sheet shows meanwhile: whether
// it is busy and the text of the last failure. Main thread only.
//
// A run that is cancelled, replaced by a newer run or outlived by its controller has no effect
// at all: it sets no error, leaves the busy flag to the newer run and calls neither callback
// (the model still finishes what it started). Busy stays on after a success: the sheet closes.
class AsyncActionController : public QObject {
    Q_OBJECT

public:
    // A plain callable that returns the model's task, with its values copied in:
    // [model, name] { return model->renameSelectedKey(name); }. Never a capturing coroutine lambda.
    using Operation = std::function<QCoro::Task<void>()>;
    using SuccessAction = std::function<void()>;
    using FailureAction = std::function<void(const std::exception_ptr &)>;

    explicit AsyncActionController(QObject *parent = nullptr);

    [[nodiscard]] bool isPerforming() const { return isPerforming_; }
    // The description of the last failure; absent while a run is pending and after a success.
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return errorMessage_; }

    // Turns busy and clears the error at once; the operation starts on the next turn of the
    // event loop, unless the run was cancelled or replaced by then.
    void run(Operation operation, SuccessAction onSuccess = {}, FailureAction onFailure = {});
    // Forgets the pending run, if any; changes neither the busy flag nor the error.
    void cancel();
    // Ends the busy state a success leaves on, for a sheet that stays open for its next step.
    void endSuccessfulStep() { setPerforming(false); }

signals:
    void isPerformingChanged(bool isPerforming);
    void errorMessageChanged(const std::optional<QString> &errorMessage);

private:
    static QCoro::Task<void> perform(QPointer<AsyncActionController> controller, quint64 generation,
                                     Operation operation, SuccessAction onSuccess, FailureAction onFailure);
    [[nodiscard]] bool isCurrent(quint64 generation) const { return generation == generation_; }
    void setPerforming(bool performing);
    void setErrorMessage(std::optional<QString> message);

    bool isPerforming_ = false;
    std::optional<QString> errorMessage_;
    quint64 generation_ = 0;
};

} // namespace velmora
