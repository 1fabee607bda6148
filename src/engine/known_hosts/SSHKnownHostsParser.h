#pragma once

#include "SSHKnownHostEntry.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace velmora::SSHKnownHostsParser {

// Below this a file is read on the calling thread: handing it to others costs more than it saves.
inline constexpr qsizetype defaultChunkBytes = 1024 * 1024;

// The entries of a known_hosts file's bytes, in file order, or none when the bytes are not strict
// UTF-8. Lines end at LF, CR LF or a lone CR and are numbered from 1, every line counted. A file
// larger than chunkBytes is read in chunks of about that size on the thread pool; the entries
// share the bytes instead of copying their fields.
[[nodiscard]] std::optional<QList<SSHKnownHostEntry>> parse(const QByteArray &utf8,
                                                            qsizetype chunkBytes = defaultChunkBytes);

} // namespace velmora::SSHKnownHostsParser
