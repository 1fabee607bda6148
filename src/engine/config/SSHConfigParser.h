#pragma once

#include "SSHConfigDocumentSnapshot.h"

namespace velmora::SSHConfigParser {

// Never fails. Nothing is interpreted beyond finding Host blocks: Include is not followed, Match
// is not evaluated, values are not unquoted. configPath only goes into the entry ids.
[[nodiscard]] SSHConfigDocumentSnapshot parseDocument(const QString &text, const QString &configPath);

} // namespace velmora::SSHConfigParser
