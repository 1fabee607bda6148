#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// Runs a call once, on the calling thread's event loop, after a delay. Destroying the returned
// handle cancels the call. Tests subclass it to move time by hand.
class CallScheduler {
public:
    class ScheduledCall {
    public:
        virtual ~ScheduledCall() = default;
    };

    virtual ~CallScheduler() = default;

    [[nodiscard]] virtual std::unique_ptr<ScheduledCall> callAfter(std::chrono::milliseconds delay,
                                                                   std::function<void()> call) const;
};

} // namespace velmora
