#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The port a sheet's port field stands for: surrounding white space is ignored, an empty field
// means 22, otherwise an optionally signed decimal number of ASCII digits from 1 to 65535.
// Anything else has no port.
[[nodiscard]] std::optional<int> parsedPort(const QString &text);

// Why the text has no port, in words for the user; none when it has one.
[[nodiscard]] std::optional<QString> portProblem(const QString &text);

} // namespace velmora
