#pragma once

#include "kit/sheets/AppSheetDialog.h"

#include <QCoroTask>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace velmora::snapshot {

// A run that stays pending while its sheet is on screen, for the pictures of a sheet at work; it
// ends when the sheet goes, after the sheet's controller, so nothing is left waiting.
class PendingRun : public QObject {
public:
    using QObject::QObject;
    ~PendingRun() override
    {
        if (waiter_)
            std::exchange(waiter_, nullptr).resume();
    }

    struct Awaiter {
        QPointer<PendingRun> run;
        [[nodiscard]] bool await_ready() const noexcept { return !run; }
        void await_suspend(std::coroutine_handle<> waiter) { run->waiter_ = waiter; }
        void await_resume() const noexcept { }
    };

private:
    std::coroutine_handle<> waiter_;
};

// How a scene's sheet answers its submit: not at all (not submitted), with an error, or not yet.
struct SceneRun {
    enum class Outcome { idle, fails, performs };
    Outcome outcome = Outcome::idle;
    std::exception_ptr error;
    QPointer<PendingRun> pendingRun;
};
using Outcome = SceneRun::Outcome;

QCoro::Task<void> answer(std::shared_ptr<const SceneRun> run);

// A sheet callback of any signature that answers as `run` says.
inline auto answering(const std::shared_ptr<SceneRun> &run)
{
    return [run](auto &&...) { return answer(run); };
}

template<typename Error>
std::shared_ptr<SceneRun> sceneRun(Outcome outcome, Error error)
{
    auto run = std::make_shared<SceneRun>();
    run->outcome = outcome;
    if (outcome == Outcome::fails)
        run->error = std::make_exception_ptr(std::move(error));
    return run;
}

// The sheet as a plain widget of the scene, submitted when its run asks for it.
QWidget *shown(AppSheetDialog *sheet, const std::shared_ptr<SceneRun> &run);

} // namespace velmora::snapshot
