#pragma once

#include "remote/SSHHostReachability.h"
#include "remote/SSHHostReachabilityChecking.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace velmora {

// The reachability checks of Host blocks, one run at a time: starting a run or stopping replaces
// the run in progress, whose checks are stopped and whose remaining results are dropped. A run
// probes its hosts in batches of 8, each probe limited to 3 seconds, and reports every result as
// its batch ends, in the order the probes finished. Main thread; when this object goes, its run
// is stopped and nothing is reported any more.
class ConfigHostReachabilityRuns {
public:
    // Host block id and what to probe.
    using Work = QList<std::pair<QString, SSHHostReachabilityTarget>>;
    struct Reports {
        std::function<void(const QString &entryID, SSHConfigHostReachabilityStatus status)> result;
        // The hosts that ended in error, with those counted before the run began.
        std::function<void(qint64 errorCount)> finished;
    };

    ConfigHostReachabilityRuns() = default;
    ~ConfigHostReachabilityRuns();
    ConfigHostReachabilityRuns(const ConfigHostReachabilityRuns &) = delete;
    ConfigHostReachabilityRuns &operator=(const ConfigHostReachabilityRuns &) = delete;

    // The first batch begins on the next turn of the context's event loop.
    void start(std::shared_ptr<SSHHostReachabilityChecking> checker, Work work, qint64 initialErrorCount,
               Reports reports, QObject *context);
    void stop();

private:
    std::shared_ptr<SSHHostReachabilityStop> current_;
};

} // namespace velmora
