#pragma once

#include "remote/SSHHostReachability.h"
#include "remote/SSHHostReachabilityStop.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace velmora {

// One TCP reachability check of a host within a time-out.
class SSHHostReachabilityChecking {
public:
    virtual ~SSHHostReachabilityChecking() = default;

    // Never throws: every outcome is a result. A check whose stop is (or becomes) stopped ends
    // at once as unreachable, a result nobody reads.
    [[nodiscard]] virtual QCoro::Task<SSHHostReachabilityCheckResult>
    check(SSHHostReachabilityTarget target, std::chrono::milliseconds timeout,
          std::shared_ptr<const SSHHostReachabilityStop> stop) = 0;
};

} // namespace velmora
