#include "FileSystem.h"

#include "AppError.h"
#include "FileDescriptor.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

bool statFollowing(const QString &path, struct stat &info)
{
    return ::stat(encoded(path).constData(), &info) == 0;
}

// A large buffer filled at once takes a page fault per 4 KiB page, which costs more than the copy
// on a virtual machine; huge pages take one per 2 MiB. Only an advice: ignored where unsupported.
void adviseHugePages(QByteArray &buffer)
{
    constexpr quintptr hugePage = 2 * 1024 * 1024;
    if (buffer.size() < qsizetype(2 * hugePage))
        return;
    const auto start = reinterpret_cast<quintptr>(buffer.data());
    const quintptr first = (start + hugePage - 1) & ~(hugePage - 1);
    const quintptr end = (start + quintptr(buffer.size())) & ~(hugePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

// With `refusingLarger`, a file over maxBytes fails with EFBIG: by its size before anything is
// read, or when it grew past the limit while being read.
QByteArray readRegular(const QString &path, qint64 maxBytes, bool refusingLarger)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO writer; the type check follows.
    const FileDescriptor fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot read"), path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot read"), path);
    if (!S_ISREG(info.st_mode))
        throw FileSystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, QStringLiteral("Cannot read"), path);
    const qint64 fileSize = std::max<qint64>(info.st_size, 0);
    if (refusingLarger && fileSize > maxBytes)
        throw FileSystemError(EFBIG, QStringLiteral("Cannot read"), path);
    // One byte more than the limit tells a file that grew past it.
    const qint64 readLimit = refusingLarger ? maxBytes + 1 : maxBytes;
    // Sized by the file's length and one byte more, so that a file read whole takes one read.
    QByteArray contents(std::min<qint64>(fileSize + 1, readLimit), Qt::Uninitialized);
    adviseHugePages(contents);
    qint64 size = 0;
    while (size < readLimit) {
        if (size == contents.size())
            contents.resize(std::min<qint64>(contents.size() * 2, readLimit)); // the file has grown
        const ssize_t got = ::read(fd.get(), contents.data() + size, static_cast<size_t>(contents.size() - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileSystemError::fromErrno(QStringLiteral("Cannot read"), path);
        }
        if (got == 0)
            break;
        size += got;
        // A short read that ends where fstat put the end is the end: the key scan reads thousands
        // of small files, and a read per file just to see its end shows in its time.
        if (size == fileSize && size < contents.size())
            break;
    }
    if (refusingLarger && size > maxBytes)
        throw FileSystemError(EFBIG, QStringLiteral("Cannot read"), path);
    contents.truncate(size);
    return contents;
}

} // namespace

std::vector<FileSystem::Entry> FileSystem::contentsOfDirectory(const QString &path) const
{
    DIR *directory = ::opendir(encoded(path).constData());
    if (!directory)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot list"), path);
    std::vector<Entry> entries;
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    errno = 0;
    while (const dirent *item = ::readdir(directory)) {
        const QString name = QFile::decodeName(item->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        Entry entry;
        entry.name = name;
        entry.path = prefix + name;
        entry.isHidden = name.startsWith(QLatin1Char('.'));
        // The listing's own type spares a stat per entry; only links and unknown types are followed.
        if (item->d_type == DT_REG) {
            entry.isRegularFile = true;
        } else if (item->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (statFollowing(entry.path, info)) {
                entry.isRegularFile = S_ISREG(info.st_mode);
                entry.isDirectory = S_ISDIR(info.st_mode);
            }
        }
        entries.push_back(std::move(entry));
        errno = 0;
    }
    const int readError = errno;
    ::closedir(directory);
    if (readError != 0)
        throw FileSystemError(readError, QStringLiteral("Cannot list"), path);
    return entries;
}

bool FileSystem::exists(const QString &path) const
{
    struct stat info {};
    return statFollowing(path, info);
}

bool FileSystem::isDirectory(const QString &path) const
{
    struct stat info {};
    return statFollowing(path, info) && S_ISDIR(info.st_mode);
}

bool FileSystem::isRegularFile(const QString &path) const
{
    struct stat info {};
    return statFollowing(path, info) && S_ISREG(info.st_mode);
}

bool FileSystem::isExecutableByUser(const QString &path) const
{
    return ::access(encoded(path).constData(), X_OK) == 0;
}

bool FileSystem::isReadableByUser(const QString &path) const
{
    return ::access(encoded(path).constData(), R_OK) == 0;
}

std::optional<QDateTime> FileSystem::creationDate(const QString &path) const
{
    // One statx call: the key scan asks this for every key, and QFileInfo takes several.
    struct statx info {};
    if (::statx(AT_FDCWD, encoded(path).constData(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    const auto utc = [](const struct statx_timestamp &time) {
        return QDateTime::fromMSecsSinceEpoch(time.tv_sec * 1000 + time.tv_nsec / 1000000, Qt::UTC);
    };
    if (info.stx_mask & STATX_BTIME)
        return utc(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        return utc(info.stx_mtime);
    return std::nullopt;
}

QByteArray FileSystem::readRegularFile(const QString &path, qint64 maxBytes) const
{
    return readRegular(path, maxBytes, false);
}

QByteArray FileSystem::readWholeRegularFile(const QString &path, qint64 sizeLimit) const
{
    return readRegular(path, sizeLimit, true);
}

void FileSystem::writeFileAtomically(const QString &path, const QByteArray &contents) const
{
    QSaveFile file(path);
    // QSaveFile reports Qt texts only; errno still holds the cause of the last failed call.
    // Unbuffered, so that a full disk fails write() itself: Qt 6.4's commit() ignores a failed final
    // flush and renames the short temporary file over the original. Without a commit the temporary
    // file is removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path);
    if (file.write(contents) != contents.size())
        throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path);
    // Some file systems report a lack of space only when the data goes to disk; commit() ignores
    // the result of its own sync.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path);
    if (!file.commit())
        throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path);
}

bool FileSystem::createFile(const QString &path, mode_t mode) const
{
    // O_EXCL instead of a check and a write, so a file made meanwhile is never replaced.
    const FileDescriptor fd(::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0) {
        if (errno == EEXIST)
            return false;
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create"), path);
    }
    if (::fchmod(fd.get(), mode) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot set permissions of"), path);
    return true;
}

void FileSystem::moveItem(const QString &from, const QString &to) const
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot move"), from);
    // File systems without RENAME_NOREPLACE: link() also refuses an existing target.
    if (::link(source.constData(), target.constData()) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot move"), from);
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());
        throw FileSystemError(error, QStringLiteral("Cannot move"), from);
    }
}

void FileSystem::copyItem(const QString &from, const QString &to) const
{
    const FileDescriptor source(::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot copy"), from);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot copy"), from);
    const mode_t mode = info.st_mode & 07777;
    // Created with the source's mode from the start, so a private key is never readable by others.
    const FileDescriptor target(::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0700));
    if (target.get() < 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot copy to"), to);
    const auto fail = [&](int error) {
        ::unlink(encoded(to).constData());
        throw FileSystemError(error, QStringLiteral("Cannot copy to"), to);
    };
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (got == 0)
            break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target.get(), buffer + written, static_cast<size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            written += put;
        }
    }
    if (::fchmod(target.get(), mode) != 0)
        fail(errno);
}

void FileSystem::removeItem(const QString &path) const
{
    if (::unlink(encoded(path).constData()) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot remove"), path);
}

void FileSystem::createDirectory(const QString &path, mode_t mode, bool withIntermediates) const
{
    if (withIntermediates) {
        const QString parent = QFileInfo(path).path();
        if (parent != path && !parent.isEmpty() && !isDirectory(parent))
            createDirectory(parent, mode, true);
    }
    if (::mkdir(encoded(path).constData(), mode) != 0) {
        if (withIntermediates && errno == EEXIST && isDirectory(path))
            return;
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create folder"), path);
    }
    // mkdir applies the umask; the mode asked for is the mode wanted.
    setPermissions(path, mode);
}

void FileSystem::setPermissions(const QString &path, mode_t mode) const
{
    if (::chmod(encoded(path).constData(), mode) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot set permissions of"), path);
}

} // namespace velmora
