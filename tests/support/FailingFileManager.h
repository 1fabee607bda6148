#pragma once

#include "common/AppError.h"
#include "common/FileManager.h"

#include <QSet>
#include <QString>

#include <cerrno>

namespace velmora::test {

// The real file system, except that the calls named here fail with EIO. CI runs as root, where
// permission bits cannot make a step fail.
class FailingFileManager : public FileManager {
public:
    QSet<QString> failingMovesFrom;
    QSet<QString> failingCopiesTo;
    QSet<QString> failingRemovals;
    QSet<QString> failingPermissionChanges;
    QSet<QString> failingWrites;
    // Paths that look free to the existence check, as if they had appeared only after it.
    QSet<QString> hiddenFromExistenceCheck;

    bool exists(const QString &path) const override
    {
        return !hiddenFromExistenceCheck.contains(path) && FileManager::exists(path);
    }
    void writeFileAtomically(const QString &path, const QByteArray &contents) const override
    {
        failIfListed(failingWrites, path, "Cannot write");
        FileManager::writeFileAtomically(path, contents);
    }
    void moveItem(const QString &from, const QString &to) const override
    {
        failIfListed(failingMovesFrom, from, "Cannot move");
        FileManager::moveItem(from, to);
    }
    void copyItem(const QString &from, const QString &to) const override
    {
        failIfListed(failingCopiesTo, to, "Cannot copy to");
        FileManager::copyItem(from, to);
    }
    void removeItem(const QString &path) const override
    {
        failIfListed(failingRemovals, path, "Cannot remove");
        FileManager::removeItem(path);
    }
    void setPermissions(const QString &path, mode_t mode) const override
    {
        failIfListed(failingPermissionChanges, path, "Cannot set permissions of");
        FileManager::setPermissions(path, mode);
    }

private:
    static void failIfListed(const QSet<QString> &paths, const QString &path, const char *operation)
    {
        if (paths.contains(path))
            throw FileSystemError(EIO, QString::fromLatin1(operation), path);
    }
};

} // namespace velmora::test
