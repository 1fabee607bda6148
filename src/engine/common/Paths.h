#pragma once

#include <QString>

namespace velmora::paths {

// The user's home folder ($HOME, else the password database).
[[nodiscard]] QString homeDirectory();

// "~" or "~/…" is the user's home, "~name/…" that user's home; other paths stay as they are.
[[nodiscard]] QString expandTilde(const QString &path);

} // namespace velmora::paths
