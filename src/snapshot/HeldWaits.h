#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace velmora::snapshot {

// Waits of a scene's stand-in service that last until the scene releases them, so that its
// picture shows an operation at work. Releasing resumes every waiter before it returns; a wait
// begun after that passes at once.
class HeldWaits {
public:
    struct Awaiter {
        HeldWaits &waits;
        [[nodiscard]] bool await_ready() const noexcept { return waits.released_; }
        void await_suspend(std::coroutine_handle<> waiter) { waits.waiters_.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    [[nodiscard]] Awaiter wait() { return Awaiter { *this }; }
    void release()
    {
        released_ = true;
        for (const std::coroutine_handle<> waiter : std::exchange(waiters_, {}))
            waiter.resume();
    }

private:
    std::vector<std::coroutine_handle<>> waiters_;
    bool released_ = false;
};

} // namespace velmora::snapshot
