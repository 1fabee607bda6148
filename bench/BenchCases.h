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
// re-indented render of the parsed config), "config-filter" (one search keystroke over the parsed
// Host blocks; no peer, run on its own with --case), "known-hosts" (the storage's known_hosts load),
// "known-hosts-sort" (the loaded entries sorted by host), "config-edit" (one Host block updated
// through the config storage, then the entries loaded again, as the model does) and
// "known-hosts-delete" (one entry deleted, then the file loaded again). The two edits work on a
// copy of the folder, so the input never changes.
// Anything a case needs beyond the operation is prepared outside the timing.
// Runs the case `warmups` times untimed, then `repeat` times. Throws std::runtime_error for an
// unknown case or input the operation cannot read.
[[nodiscard]] CaseRuns runCase(const QString &name, const QString &input, int repeat, int warmups = 1);

} // namespace velmora::bench
