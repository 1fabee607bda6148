#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// UTF-8 that fails on any invalid sequence instead of substituting U+FFFD. A byte-order mark
// is kept as U+FEFF so that nothing is lost.
[[nodiscard]] std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);

// Valid UTF-8 as text, a leading byte-order mark kept as U+FEFF: QString::fromUtf8 drops it, and
// a slice of a file may start with one that belongs to its text.
[[nodiscard]] QString utf8Text(QByteArrayView utf8);

// A tool's output as text: bytes that are not valid UTF-8 give the empty text, never
// replacement characters. The second form also trims white space and line breaks at both ends.
[[nodiscard]] QString decodeUtf8OrEmpty(const QByteArray &bytes);
[[nodiscard]] QString decodeUtf8TrimmedOrEmpty(const QByteArray &bytes);

// Standard base64 (RFC 4648 alphabet, padding required); any other character, white space
// included, fails.
[[nodiscard]] std::optional<QByteArray> decodeBase64Strict(const QString &text);
[[nodiscard]] std::optional<QByteArray> decodeBase64Strict(const QByteArray &ascii);
// The same into a buffer the caller keeps, so that a file of keys is decoded without an
// allocation per key. Returns false, leaving `decoded` unspecified, when the text is not strict base64.
[[nodiscard]] bool decodeBase64Strict(QByteArrayView ascii, QByteArray &decoded);

} // namespace velmora
