#include "AskPassScript.h"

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

namespace {

QString scriptText(const QString &markerPath, const std::optional<QString> &secretVariable)
{
    const QString marker = shellQuoted(markerPath);
    if (!secretVariable)
        return QStringLiteral("#!/bin/sh\n: > %1 2>/dev/null\nexit 1\n").arg(marker);
    // noclobber turns the marker into a once-only latch: only the first prompt gets the secret.
    return QStringLiteral("#!/bin/sh\n"
                          "if (set -C; : > %1) 2>/dev/null; then\n"
                          "  printf '%s\\n' \"$%2\"\n"
                          "  exit 0\n"
                          "fi\n"
                          "exit 1\n")
        .arg(marker, *secretVariable);
}

void writeExclusively(const QString &path, const QByteArray &contents)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot write"), path);
    int error = 0;
    // The umask may have taken bits away.
    if (::fchmod(fd, 0700) != 0)
        error = errno;
    for (qsizetype written = 0; error == 0 && written < contents.size();) {
        const ssize_t n = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += n;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(name.constData());
        throw FileSystemError(error, QStringLiteral("Cannot write"), path);
    }
}

} // namespace

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

AskPassScript::AskPassScript(const QString &namePrefix, std::optional<QString> secretVariable)
{
    // Qt refuses a runtime folder that is not ours and private; then a fresh private folder serves.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        fallbackFolder_ = std::make_unique<QTemporaryDir>();
        if (!fallbackFolder_->isValid())
            throw FileSystemError(EACCES, QStringLiteral("Cannot create folder"), QDir::tempPath());
        folder = fallbackFolder_->path();
    }
    const QString base = QDir(folder).filePath(namePrefix + QLatin1Char('-')
                                               + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    markerPath_ = base + QStringLiteral(".asked");
    writeExclusively(base + QStringLiteral(".sh"), scriptText(markerPath_, secretVariable).toUtf8());
    scriptPath_ = base + QStringLiteral(".sh");
}

AskPassScript::~AskPassScript()
{
    ::unlink(QFile::encodeName(scriptPath_).constData());
    ::unlink(QFile::encodeName(markerPath_).constData());
}

bool AskPassScript::wasAsked() const
{
    struct stat info {};
    return ::lstat(QFile::encodeName(markerPath_).constData(), &info) == 0;
}

} // namespace velmora
