/*
 * Mounts a size-limited tmpfs on a temporary folder and fills it to an exact count of free pages.
 * mount() builds the object through the private constructor and sets mounted_ only after mount(2)
 * succeeds, so the destructor detaches only a mount it made. The QTemporaryDir member is destroyed
 * after the destructor body, so the folder is removed only once it is unmounted.
 */
#include "SmallTmpfs.h"

#include "common/FileDescriptor.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace velmora::test {

std::unique_ptr<SmallTmpfs> SmallTmpfs::mount(qint64 sizeBytes, QString &whyNot)
{
    if (::geteuid() != 0) {
        whyNot = QStringLiteral("mounting a small tmpfs needs root");
        return nullptr;
    }
    std::unique_ptr<SmallTmpfs> tmpfs(new SmallTmpfs);
    if (!tmpfs->folder_.isValid()) {
        whyNot = QStringLiteral("cannot create a mount point");
        return nullptr;
    }
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(tmpfs->path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        whyNot = QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    tmpfs->mounted_ = true;
    return tmpfs;
}

SmallTmpfs::~SmallTmpfs()
{
    if (mounted_ && ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH) != 0)
        ADD_FAILURE() << "cannot unmount " << path().toStdString() << ": " << std::strerror(errno);
}

void SmallTmpfs::fillLeavingPages(qint64 freePages, const QString &fillerName) const
{
    const QByteArray filler = QFile::encodeName(filePath(fillerName));
    const FileDescriptor fd(::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    ASSERT_GE(fd.get(), 0) << std::strerror(errno);
    const long page = ::sysconf(_SC_PAGESIZE);
    const QByteArray chunk(page, 'f');
    while (::write(fd.get(), chunk.constData(), size_t(chunk.size())) == chunk.size()) { }
    // The loop stops on a short or failed write, and the check requires that a full file system
    // caused it.
    ASSERT_EQ(errno, ENOSPC);
    struct stat info {};
    ASSERT_EQ(::fstat(fd.get(), &info), 0);
    // Whole pages only: a page that is partly written is a page in use.
    const off_t full = info.st_size / page * page;
    // With 4096-byte pages, a filler of 10000 bytes counts as 8192 bytes; leaving one page free
    // then truncates it to 4096.
    ASSERT_GE(full, freePages * page);
    ASSERT_EQ(::ftruncate(fd.get(), full - freePages * page), 0);
    struct statvfs usage {};
    ASSERT_EQ(::fstatvfs(fd.get(), &usage), 0);
    // Confirms that the file system itself reports exactly the freed pages, counted as available
    // blocks times the fragment size.
    ASSERT_EQ(qint64(usage.f_bavail) * qint64(usage.f_frsize), freePages * page);
}

} // namespace velmora::test
