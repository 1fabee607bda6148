#include "XdgOpen.h"

#include "DesktopProgram.h"
#include "common/FileDescriptor.h"
#include "common/StrictDecoding.h"

#include <QPointer>
#include <QTimer>

#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>

namespace velmora {

namespace {

// What xdg-open writes to its standard error, kept in memory. Not a pipe: the program that opens
// the folder inherits it and may write to it long after nobody reads it any more.
class ErrorCapture {
public:
    ErrorCapture()
        : fd_(::memfd_create("xdg-open-errors", MFD_CLOEXEC))
    {
    }

    // Where xdg-open writes; this program's own standard error when no memory file could be made.
    [[nodiscard]] int descriptor() const { return fd_.isValid() ? fd_.get() : STDERR_FILENO; }

    // The last line written that is not blank; empty when there is none.
    [[nodiscard]] QString lastLine() const
    {
        constexpr off_t kept = 64 * 1024;
        struct stat status {};
        if (!fd_.isValid() || ::fstat(fd_.get(), &status) != 0 || status.st_size == 0)
            return {};
        const off_t start = status.st_size > kept ? status.st_size - kept : 0;
        QByteArray tail(qsizetype(status.st_size - start), Qt::Uninitialized);
        const ssize_t got = ::pread(fd_.get(), tail.data(), size_t(tail.size()), start);
        if (got <= 0)
            return {};
        tail.truncate(got);
        QList<QByteArray> lines = tail.split('\n');
        // Where the tail begins inside a line, that line is not whole.
        if (start > 0)
            lines.removeFirst();
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const QString text = decodeUtf8TrimmedOrEmpty(*line);
            if (!text.isEmpty())
                return text;
        }
        return {};
    }

private:
    FileDescriptor fd_;
};

QCoro::Task<void> openWithXdgOpen(QUrl location, QProcessEnvironment environment, std::chrono::milliseconds wait)
{
    const std::optional<QString> xdgOpen = DesktopProgram::findExecutable(QStringLiteral("xdg-open"), environment);
    if (!xdgOpen)
        throw XdgOpenError(QStringLiteral("xdg-open is not installed"));
    const ErrorCapture errors;
    Wakeup wakeup;
    std::optional<DesktopProgram> opener;
    try {
        opener.emplace(*xdgOpen, QStringList { location.toString(QUrl::FullyEncoded) }, environment, wakeup,
                       errors.descriptor());
    } catch (const AppError &error) {
        throw XdgOpenError(error.description());
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &wakeup, &Wakeup::wake);
    deadline.start(wait);
    while (!opener->exitStatus() && deadline.isActive())
        co_await wakeup.next();

    // Still running: xdg-open runs the location's program in its foreground on some desktops.
    const std::optional<int> status = opener->exitStatus();
    if (!status || *status == 0)
        co_return;
    const QString line = errors.lastLine();
    throw XdgOpenError(line.isEmpty() ? QStringLiteral("xdg-open exited with status ") + QString::number(*status)
                                      : line);
}

// Fire and forget: every failure ends here.
QCoro::Task<void> reportFailure(QCoro::Task<void> opening, QPointer<QObject> owner,
                                XdgOpen::FailureHandler whenUnavailable)
{
    QString reason;
    try {
        co_await std::move(opening);
        co_return;
    } catch (...) {
        reason = errorDescription(std::current_exception());
    }
    if (owner && whenUnavailable)
        whenUnavailable(reason);
}

} // namespace

XdgOpen::XdgOpen(QProcessEnvironment environment, std::chrono::milliseconds wait)
    : environment_(std::move(environment))
    , wait_(wait)
{
}

QCoro::Task<void> XdgOpen::open(QUrl location) const { return openWithXdgOpen(std::move(location), environment_, wait_); }

void XdgOpen::open(QUrl location, FailureHandler whenUnavailable)
{
    reportFailure(open(std::move(location)), &pending_, std::move(whenUnavailable));
}

} // namespace velmora
