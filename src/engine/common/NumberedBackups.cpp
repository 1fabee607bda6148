#include "NumberedBackups.h"

#include "FileSystem.h"

#include <algorithm>

namespace velmora::NumberedBackups {

QString path(const QString &filePath, int index) { return filePath + QStringLiteral(".backup.") + QString::number(index); }

void createBackupIfNeeded(const FileSystem &files, const QString &filePath, int limit)
{
    const int kept = std::clamp(limit, 0, maximum);
    if (kept == 0 || !files.exists(filePath))
        return;
    // Slots past the limit (left by a higher one earlier) and the oldest kept slot make room.
    for (int index = maximum; index >= kept; --index) {
        if (files.exists(path(filePath, index)))
            files.removeItem(path(filePath, index));
    }
    // Highest first, so each destination is already free.
    for (int index = kept - 1; index >= 1; --index) {
        if (files.exists(path(filePath, index)))
            files.moveItem(path(filePath, index), path(filePath, index + 1));
    }
    files.copyItem(filePath, path(filePath, 1));
}

} // namespace velmora::NumberedBackups
