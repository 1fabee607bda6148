/*
 * Runs scheduled calls against a time counter that starts at zero and moves only in advance().
 * callAfter() stores each call with its due time and returns a handle whose destruction marks the
 * call cancelled, so a caller keeps the handle alive while the call should stay scheduled. Entries
 * are never removed; their ran and cancelled flags keep each one from running twice.
 */
#pragma once

#include "CallScheduler.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

// Time that moves only when the test says so.
class ManualClock final : public CallScheduler {
public:
    std::unique_ptr<ScheduledCall> callAfter(std::chrono::milliseconds delay, std::function<void()> call) const override
    {
        // Shared by the list and the handle, so that cancelling through the handle is seen by
        // advance().
        auto entry = std::make_shared<Entry>(Entry { now_ + delay, std::move(call) });
        entries_.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    void advance(std::chrono::milliseconds step)
    {
        now_ += step;
        // Loops over a copy because a call may schedule more. Entries added during this pass wait
        // for the next advance(), even if they are already due. For example, at time 0,
        // callAfter(100) followed by advance(50) runs nothing, and a second advance(50) runs the
        // call.
        for (const auto &entry : std::vector(entries_)) {
            if (!entry->cancelled && !entry->ran && entry->due <= now_) {
                entry->ran = true;
                entry->call();
            }
        }
    }

    [[nodiscard]] int waiting() const
    {
        return int(std::count_if(entries_.begin(), entries_.end(), [](const auto &e) { return !e->cancelled && !e->ran; }));
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> call;
        bool cancelled = false;
        bool ran = false;
    };
    struct Handle final : ScheduledCall {
        explicit Handle(std::shared_ptr<Entry> e)
            : entry(std::move(e))
        {
        }
        ~Handle() override { entry->cancelled = true; }
        std::shared_ptr<Entry> entry;
    };
    std::chrono::milliseconds now_ { 0 };
    mutable std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace velmora
