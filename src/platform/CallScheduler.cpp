/*
 * The default CallScheduler: each call gets its own single-shot QTimer owned by the returned
 * handle, so destroying the handle destroys the timer and the call never runs.
 */
#include "CallScheduler.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

class TimerCall final : public CallScheduler::ScheduledCall {
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> call)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(call));
        const auto limit = std::chrono::milliseconds(std::numeric_limits<int>::max());
        // QTimer takes int milliseconds: a negative delay becomes 0 and a longer one is cut to
        // INT_MAX, about 24.8 days.
        timer_.start(std::clamp(delay, std::chrono::milliseconds(0), limit));
    }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<CallScheduler::ScheduledCall> CallScheduler::callAfter(std::chrono::milliseconds delay,
                                                                       std::function<void()> call) const
{
    return std::make_unique<TimerCall>(delay, std::move(call));
}

} // namespace velmora
