#pragma once

#include "remote/SSHHostReachabilityChecking.h"

namespace velmora {

// A plain TCP connect to the target, no data sent: the first of connected, failed or the time-out
// decides, exactly once. Runs on the awaiting thread's event loop without blocking it; many
// checks may run at once and share nothing.
class SSHHostReachabilityChecker final : public SSHHostReachabilityChecking {
public:
    [[nodiscard]] QCoro::Task<SSHHostReachabilityCheckResult> check(SSHHostReachabilityTarget target,
                                                                    std::chrono::milliseconds timeout) override;
};

} // namespace velmora
