#pragma once

#include <QString>

namespace velmora {

class FileSystem;

// "<file>.backup.1" (newest) up to "<file>.backup.5", kept beside config and known_hosts.
namespace NumberedBackups {

inline constexpr int maximum = 5;

[[nodiscard]] QString path(const QString &filePath, int index);

// Before the file is overwritten: shifts the numbered backups up one slot (newest is 1), drops
// those past the limit (clamped to 0...5; 0 keeps none and touches nothing) and copies the file to
// slot 1. Does nothing when the file does not exist. Stops at the first failure with
// FileSystemError; the steps before it stay done.
void createBackupIfNeeded(const FileSystem &files, const QString &filePath, int limit);

} // namespace NumberedBackups

} // namespace velmora
