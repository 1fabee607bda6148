#pragma once

#include <QString>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

// A one-time event that any number of coroutines can await, on one thread: those waiting when
// it completes resume inside complete(), in the order they began to wait; later ones go on at once.
class SharedCompletion {
public:
    SharedCompletion() = default;
    SharedCompletion(const SharedCompletion &) = delete;
    SharedCompletion &operator=(const SharedCompletion &) = delete;

    [[nodiscard]] bool isComplete() const { return complete_; }

    void complete()
    {
        complete_ = true;
        for (std::coroutine_handle<> waiter : std::exchange(waiters_, {}))
            waiter.resume();
    }

    [[nodiscard]] bool await_ready() const noexcept { return complete_; }
    void await_suspend(std::coroutine_handle<> waiter) { waiters_.push_back(waiter); }
    void await_resume() const noexcept { }

private:
    bool complete_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

// The load of one list that is running, so that a caller asking for the same folder's list waits
// for it instead of starting another. Main thread.
class JoinableLoad {
public:
    // Marks the load as running while it lives; the last one begun is the one to join.
    class Scope {
    public:
        Scope(JoinableLoad &owner, std::shared_ptr<SharedCompletion> finished)
            : owner_(owner)
            , finished_(std::move(finished))
        {
        }
        ~Scope()
        {
            if (owner_.finished_ == finished_)
                owner_.finished_.reset();
            finished_->complete();
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        JoinableLoad &owner_;
        std::shared_ptr<SharedCompletion> finished_;
    };

    [[nodiscard]] Scope begin(QString folder)
    {
        folder_ = std::move(folder);
        finished_ = std::make_shared<SharedCompletion>();
        return Scope(*this, finished_);
    }

    // Absent when no load is running.
    [[nodiscard]] const std::shared_ptr<SharedCompletion> &running() const { return finished_; }
    [[nodiscard]] const QString &folder() const { return folder_; }

private:
    QString folder_;
    std::shared_ptr<SharedCompletion> finished_;
};

} // namespace velmora
