#pragma once

#include "remote/SSHHostReachability.h"

#include <QCoroTask>

#include <chrono>

namespace velmora {

// One TCP reachability check of a host within a time-out.
class SSHHostReachabilityChecking {
public:
    virtual ~SSHHostReachabilityChecking() = default;

    // Never throws: every outcome is a result.
    [[nodiscard]] virtual QCoro::Task<SSHHostReachabilityCheckResult> check(SSHHostReachabilityTarget target,
                                                                            std::chrono::milliseconds timeout)
        = 0;
};

} // namespace velmora
