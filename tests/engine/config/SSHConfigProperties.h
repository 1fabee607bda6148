#pragma once

#include "config/SSHConfigHostSaveRequest.h"
#include "config/SSHConfigParser.h"

#include <QString>

// The promises the config engine keeps for any text, shared by the round-trip test and the
// fuzzer. Each check returns a description of the first broken promise, or an empty text.
namespace velmora::test {

[[nodiscard]] QString parsedRoundTripFailure(const QString &text, const QString &configPath);
[[nodiscard]] QString reindentationFailure(const SSHConfigDocumentSnapshot &snapshot, const QString &configPath);
[[nodiscard]] QString appendFailure(const SSHConfigDocumentSnapshot &snapshot, const SSHConfigHostSaveRequest &request,
                                    const QString &configPath);
[[nodiscard]] QString removalFailure(const SSHConfigDocumentSnapshot &snapshot, qsizetype entryIndex);
[[nodiscard]] QString replacementFailure(const SSHConfigDocumentSnapshot &snapshot, qsizetype entryIndex,
                                         const SSHConfigHostSaveRequest &request, const QString &configPath);

} // namespace velmora::test
