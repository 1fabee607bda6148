#pragma once

#include "SSHConfigDocumentSnapshot.h"

#include <QByteArray>

namespace velmora::SSHConfigParser {

// Never fails. Nothing is interpreted beyond finding Host blocks: Include is not followed, Match
// is not evaluated, values are not unquoted. configPath only goes into the entry ids.
[[nodiscard]] SSHConfigDocumentSnapshot parseDocument(const QString &text, const QString &configPath);
// The same over the file's bytes, which must be valid UTF-8: the document keeps them, and its
// entries are views into them.
[[nodiscard]] SSHConfigDocumentSnapshot parseUtf8Document(QByteArray bytes, const QString &configPath);

} // namespace velmora::SSHConfigParser
