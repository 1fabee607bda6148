#pragma once

#include <QString>

namespace velmora::SSHWorkspacePath {

// "~/.ssh" of the current user, normalised.
[[nodiscard]] QString defaultDirectoryPath();

// Trimmed, "~" expanded, made absolute against the current folder, "." and ".." resolved, and
// without a trailing "/" (except "/" itself). An empty text means "~/.ssh".
[[nodiscard]] QString normalizeDirectoryPath(const QString &path);

// The normalised path with the home folder written "~".
[[nodiscard]] QString displayPath(const QString &path);

// "<normalised folder>/config", and the same with the home folder written "~".
[[nodiscard]] QString configFilePath(const QString &directoryPath);
[[nodiscard]] QString configDisplayPath(const QString &directoryPath);

// "<normalised folder>/known_hosts", and the same with the home folder written "~".
[[nodiscard]] QString knownHostsFilePath(const QString &directoryPath);
[[nodiscard]] QString knownHostsDisplayPath(const QString &directoryPath);

} // namespace velmora::SSHWorkspacePath
