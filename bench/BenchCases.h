#pragma once

#include <QString>

#include <chrono>
#include <vector>

namespace velmora::bench {

struct CaseRuns {
    qsizetype items = 0; // what one run produced: key pairs, Host blocks, entries
    std::vector<std::chrono::nanoseconds> durations;
};

// The Velmora operations measured, each on a workspace folder: "keys" (the key scan),
// "config-parse" (the config read, parsed and its entries listed), "config-render" (the
// re-indented render of the parsed config), "known-hosts" (the storage's known_hosts load).
// Anything a case needs beyond the operation is prepared outside the timing.
// Runs the case once to warm up, then `repeat` times. Throws std::runtime_error for an unknown
// case or input the operation cannot read.
[[nodiscard]] CaseRuns runCase(const QString &name, const QString &input, int repeat);

} // namespace velmora::bench
