/*
 * Creates private files that are always new. writeExclusively opens with O_CREAT and O_EXCL, sets
 * the mode, and removes the file on any failure. TemporaryScript picks a UUID name in the runtime
 * folder, or in a private temporary folder it owns, and writes through writeExclusively. Its
 * destructor unlinks the file unless keep was called. shellQuoted turns text into one
 * single-quoted word for such scripts.
 */
#include "TemporaryScript.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

void writeExclusively(const QString &path, const QByteArray &contents, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    // Anything already at the path, a link included, makes open fail, so nothing there is replaced
    // or followed. O_CLOEXEC keeps the descriptor out of tools started later.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path);
    int error = 0;
    // The umask may have taken bits away.
    if (::fchmod(fd, mode) != 0)
        error = errno;
    // A write may be partial or interrupted: the loop resumes at the offset reached and retries
    // after EINTR.
    for (qsizetype written = 0; error == 0 && written < contents.size();) {
        const ssize_t n = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += n;
    }
    // close always runs. Its error is kept only when nothing failed earlier, so the first failure
    // is the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(name.constData());
        throw FileSystemError(error, QStringLiteral("Cannot write"), path);
    }
}

TemporaryScript::TemporaryScript(const QString &namePrefix, const QString &extension)
{
    // Qt refuses a runtime folder that is not ours and private; then a fresh private folder serves.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // QTemporaryDir removes its folder when destroyed by default, so the folder lives exactly
        // as long as this object unless keep says otherwise.
        fallbackFolder_ = std::make_unique<QTemporaryDir>();
        if (!fallbackFolder_->isValid())
            throw FileSystemError(EACCES, QStringLiteral("Cannot create folder"), QDir::tempPath());
        folder = fallbackFolder_->path();
    }
    path_ = QDir(folder).filePath(namePrefix + QLatin1Char('-')
                                  + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + extension);
}

TemporaryScript::~TemporaryScript()
{
    // Only a file this object wrote is removed, so a failed write never unlinks another file that
    // held the same name.
    if (written_ && !kept_)
        ::unlink(QFile::encodeName(path_).constData());
}

void TemporaryScript::write(const QByteArray &contents, mode_t mode)
{
    writeExclusively(path_, contents, mode);
    written_ = true;
}

void TemporaryScript::keep()
{
    kept_ = true;
    // A kept file in the fallback folder would vanish with the folder, so the folder is kept too.
    if (fallbackFolder_)
        fallbackFolder_->setAutoRemove(false);
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // "it's" becomes 'it'\''s': close the quote, an escaped quote, reopen.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace velmora
