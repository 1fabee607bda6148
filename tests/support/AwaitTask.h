#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace velmora::test {

namespace detail {

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error)
{
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace detail

// Runs the event loop until the task is done and returns its value or rethrows its exception.
// QCoro::waitFor alone never returns when the task throws.
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::capture(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor(detail::capture(std::move(task), value, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace velmora::test
