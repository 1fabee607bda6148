#pragma once

#include "remote/SSHHostReachabilityChecking.h"

namespace velmora {

// A plain TCP connect to the target, no data sent: the first of connected, failed, the time-out
// or the stop decides, exactly once. Runs on the awaiting thread's event loop without blocking it; many
// checks may run at once and share nothing.
class SSHHostReachabilityChecker final : public SSHHostReachabilityChecking {
public:
    [[nodiscard]] QCoro::Task<SSHHostReachabilityCheckResult>
    check(SSHHostReachabilityTarget target, std::chrono::milliseconds timeout,
          std::shared_ptr<const SSHHostReachabilityStop> stop) override;
};

} // namespace velmora
