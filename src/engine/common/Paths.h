#pragma once

#include <QString>

namespace velmora::paths {

// The user's home folder ($HOME, else the password database).
[[nodiscard]] QString homeDirectory();

// "~" or "~/…" is the user's home, "~name/…" that user's home; other paths stay as they are.
[[nodiscard]] QString expandTilde(const QString &path);

// "~" expanded, made absolute against the current folder, "." and ".." resolved as a file URL
// resolves them (".." of the root is the root), without a trailing "/" except for "/" itself.
[[nodiscard]] QString standardizedPath(const QString &path);

// The path with a leading home folder written "~" ("~" alone for the home folder itself). Paths
// outside it, including ones that merely share its prefix, and every path when home is empty stay
// as they are.
[[nodiscard]] QString abbreviatingHome(const QString &path, const QString &home);

} // namespace velmora::paths
