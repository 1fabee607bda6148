#pragma once

#include <QString>

namespace velmora::hosts {

// ssh, ssh-copy-id and ssh-keyscan read a leading "-" as an option, and a control character could
// end the line of a script or a config that holds the text: either refuses a host, alias or target.
[[nodiscard]] bool isSafeToolArgument(const QString &text);

[[nodiscard]] bool holdsControlCharacter(const QString &text);

// "*", "?" and "!" make a Host pattern, which names no single host to reach.
[[nodiscard]] bool isPattern(const QString &alias);

} // namespace velmora::hosts
