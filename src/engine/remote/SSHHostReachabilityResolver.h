#pragma once

#include "config/SSHConfigEntry.h"
#include "remote/SSHHostReachability.h"

namespace velmora::SSHHostReachabilityResolver {

// Decides from the Host block alone whether it names one concrete host and at which host name and
// port it is reached. A block with a wildcard alias or a tokenised HostName is unsupported even
// when its Port is unusable.
[[nodiscard]] SSHHostReachabilityResolution resolveTarget(const SSHConfigEntry &entry);

} // namespace velmora::SSHHostReachabilityResolver
