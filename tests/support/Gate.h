#pragma once

// Fakes whose calls stay pending until the test settles them.
//
// A fake service method is a FakeMethod<Result, Arguments...>. Every call is written to a CallLog
// shared by all fakes (so a test can check the order across services), keeps its arguments, and
// waits on a Gate of its own. The test settles gates in any order with resolve(value) or
// fail(error); the awaiting coroutine resumes inside that call, so its effects are visible as
// soon as resolve() or fail() returns. answerWith()/failWith() make later calls finish at once.
//
//   fakes.keyStorage.calls.loadKeys[0].gate.resolve(inventory);
//   EXPECT_EQ(fakes.log.calls(), QStringList({ "keyStorage.loadKeys", "agent.loadedFingerprints" }));
//
// A gate left pending keeps its coroutine suspended for good: settle every gate, or call
// CallLog::failPending(), before the objects the coroutine uses go away.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::test {

// The error a gate fails with when the test ends without settling it.
struct AbandonedCall : std::exception {
    const char *what() const noexcept override { return "the test never settled this call"; }
};

class CallLog {
public:
    // failPending ends the call with AbandonedCall while it is still pending.
    void record(const QString &call, std::function<void()> failPending = {})
    {
        calls_.append(call);
        if (failPending)
            pendingFailures_.push_back(std::move(failPending));
    }
    [[nodiscard]] const QStringList &calls() const { return calls_; }
    void clear() { calls_.clear(); }

    // Fails every call still pending, in call order, also those made meanwhile; returns how many
    // calls it looked at.
    std::size_t failPending()
    {
        const std::size_t count = pendingFailures_.size();
        for (std::size_t i = 0; i < pendingFailures_.size(); ++i)
            pendingFailures_[i]();
        pendingFailures_.clear();
        return count;
    }

private:
    QStringList calls_;
    std::vector<std::function<void()>> pendingFailures_;
};

namespace detail {

template<typename T>
struct GateState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    [[nodiscard]] bool isSettled() const { return value.has_value() || error != nullptr; }
    void resumeWaiter()
    {
        if (auto waiter = std::exchange(this->waiter, nullptr))
            waiter.resume();
    }
};

} // namespace detail

template<typename T>
class Gate {
public:
    [[nodiscard]] bool isPending() const { return !state_->isSettled(); }

    template<typename V = T>
        requires(!std::is_void_v<V>)
    void resolve(V value)
    {
        settle([&] { state_->value.emplace(std::move(value)); });
    }

    template<typename V = T>
        requires std::is_void_v<V>
    void resolve()
    {
        settle([&] { state_->value.emplace(); });
    }

    template<typename E>
    void fail(E error)
    {
        settle([&] { state_->error = std::make_exception_ptr(std::move(error)); });
    }

    // Awaiting a gate suspends until it is settled.
    [[nodiscard]] bool await_ready() const noexcept { return state_->isSettled(); }
    void await_suspend(std::coroutine_handle<> waiter) { state_->waiter = waiter; }
    T await_resume()
    {
        if (state_->error)
            std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state_->value);
    }

private:
    template<typename F>
    void settle(F store)
    {
        if (!isPending())
            throw std::logic_error("a gate is settled only once");
        store();
        state_->resumeWaiter();
    }

    std::shared_ptr<detail::GateState<T>> state_ = std::make_shared<detail::GateState<T>>();
};

template<typename T, typename... Args>
class FakeMethod {
public:
    using Result = T;

    struct Call {
        std::tuple<Args...> arguments;
        Gate<T> gate;
    };

    FakeMethod(CallLog &log, QString name)
        : log_(log)
        , name_(std::move(name))
    {
    }

    QCoro::Task<T> operator()(Args... arguments)
    {
        calls_.push_back(Call { std::tuple<Args...>(arguments...), Gate<T> {} });
        Gate<T> gate = calls_.back().gate;
        log_.record(name_, [gate]() mutable {
            if (gate.isPending())
                gate.fail(AbandonedCall {});
        });
        if (answer_)
            answer_(gate, arguments...);
        co_return co_await gate;
    }

    [[nodiscard]] std::size_t count() const { return calls_.size(); }
    [[nodiscard]] Call &operator[](std::size_t index) { return calls_.at(index); }
    [[nodiscard]] Call &last() { return calls_.back(); }

    // Later calls finish at once with this value or error.
    template<typename... V>
    void answerWith(V... value)
    {
        answer_ = [=](Gate<T> &gate, const Args &...) mutable { gate.resolve(value...); };
    }
    template<typename E>
    void failWith(E error)
    {
        answer_ = [=](Gate<T> &gate, const Args &...) { gate.fail(error); };
    }
    void answerLater() { answer_ = nullptr; }

private:
    CallLog &log_;
    QString name_;
    std::deque<Call> calls_;
    std::function<void(Gate<T> &, const Args &...)> answer_;
};

} // namespace velmora::test
