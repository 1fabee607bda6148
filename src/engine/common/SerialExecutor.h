#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace velmora {

namespace detail {

// Exceptions must not cross QFuture (Qt wraps them in QUnhandledException), so the worker
// catches them and the awaiting coroutine rethrows them on its own thread.
template<typename R>
struct Outcome {
    std::optional<R> value;
    std::exception_ptr error;
};

template<>
struct Outcome<void> {
    std::exception_ptr error;
};

template<typename F, typename R = std::invoke_result_t<F &>>
QCoro::Task<R> runOnPool(QThreadPool *pool, F work)
{
    auto shared = std::make_shared<F>(std::move(work));
    // The result is moved out of this holder, not copied out of the future: the pool may free its
    // copy of the task a moment later, and a large result (a file's entries) must not live on there.
    auto outcome = std::make_shared<Outcome<R>>();
    co_await QtConcurrent::run(pool, [shared, outcome] {
        try {
            if constexpr (std::is_void_v<R>)
                (*shared)();
            else
                outcome->value.emplace((*shared)());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    Outcome<R> result = std::move(*outcome);
    if (result.error)
        std::rethrow_exception(result.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*result.value);
}

QThreadPool *backgroundPool();

} // namespace detail

// Runs work one item at a time, in call order, on a thread of its own. The awaiting coroutine
// resumes on its own thread with the result or the work's exception.
class SerialExecutor {
public:
    SerialExecutor();
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    template<typename F>
    auto run(F work)
    {
        return detail::runOnPool(pool_.get(), std::move(work));
    }

private:
    std::unique_ptr<QThreadPool> pool_;
};

// Detached background work (blocking process runs and the like) on a shared pool.
template<typename F>
auto runInBackground(F work)
{
    return detail::runOnPool(detail::backgroundPool(), std::move(work));
}

} // namespace velmora
