/*
 * Turns the product's errors into the text a user sees. Each AppError subclass supplies
 * description(), and what() hands that text to code that only knows std::exception.
 * errorDescription gets the same text back from any captured exception, with a fixed sentence for
 * anything that is not a std::exception.
 */
#include "AppError.h"

#include <cerrno>
#include <cstring>

namespace velmora {

const char *AppError::what() const noexcept
{
    try {
        // The bytes are kept in a mutable member so the returned pointer stays valid until the
        // next what() call on this object. A throw while building them falls back to the fixed
        // class name.
        whatText_ = description().toUtf8();
        return whatText_.constData();
    } catch (...) {
        return "velmora::AppError";
    }
}

FileSystemError::FileSystemError(int errorNumber, QString operation, QString path)
    : errorNumber_(errorNumber)
    , operation_(std::move(operation))
    , path_(std::move(path))
{
}

FileSystemError FileSystemError::fromErrno(const QString &operation, const QString &path)
{
    return FileSystemError(errno, operation, path);
}

QString FileSystemError::description() const
{
    const QString reason = systemErrorText(errorNumber_);
    if (path_.isEmpty())
        return operation_.isEmpty() ? reason : operation_ + QStringLiteral(": ") + reason;
    // With operation "Cannot open" and path "/tmp/x" this gives "Cannot open /tmp/x: " followed by
    // the system's text for the errno.
    return operation_ + QLatin1Char(' ') + path_ + QStringLiteral(": ") + reason;
}

QString systemErrorText(int errorNumber)
{
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char *text = strerror_r(errorNumber, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

QString errorDescription(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError &appError) {
        return appError.description();
    } catch (const std::exception &standardError) {
        return QString::fromUtf8(standardError.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

} // namespace velmora
