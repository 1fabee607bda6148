#pragma once

#include "common/AppError.h"
#include "common/FileSystem.h"

#include <QSet>
#include <QString>

#include <cerrno>

namespace velmora::test {

// The real file system, except that the calls named here fail with EIO. CI runs as root, where
// permission bits cannot make a step fail.
class FailingFileSystem : public FileSystem {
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
        return !hiddenFromExistenceCheck.contains(path) && FileSystem::exists(path);
    }
    void writeFileAtomically(const QString &path, const QByteArray &contents) const override
    {
        failIfListed(failingWrites, path, "Cannot write");
        FileSystem::writeFileAtomically(path, contents);
    }
    void moveItem(const QString &from, const QString &to) const override
    {
        failIfListed(failingMovesFrom, from, "Cannot move");
        FileSystem::moveItem(from, to);
    }
    void copyItem(const QString &from, const QString &to) const override
    {
        failIfListed(failingCopiesTo, to, "Cannot copy to");
        FileSystem::copyItem(from, to);
    }
    void removeItem(const QString &path) const override
    {
        failIfListed(failingRemovals, path, "Cannot remove");
        FileSystem::removeItem(path);
    }
    void setPermissions(const QString &path, mode_t mode) const override
    {
        failIfListed(failingPermissionChanges, path, "Cannot set permissions of");
        FileSystem::setPermissions(path, mode);
    }

private:
    static void failIfListed(const QSet<QString> &paths, const QString &path, const char *operation)
    {
        if (paths.contains(path))
            throw FileSystemError(EIO, QString::fromLatin1(operation), path);
    }
};

} // namespace velmora::test
