#pragma once

#include <QObject>

#include <utility>

namespace velmora {

// Ends the checks nobody waits for any more (their run was replaced or dropped, or its model is
// gone), so that none of them is left holding a connection or a coroutine. Stopping is final.
// Main thread.
class SSHHostReachabilityStop : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] bool isStopped() const { return stopped_; }
    // The checks still running end inside this call or, at the latest, on the next turn of the
    // event loop.
    void stop()
    {
        if (std::exchange(stopped_, true))
            return;
        emit stopped();
    }

signals:
    void stopped();

private:
    bool stopped_ = false;
};

} // namespace velmora
