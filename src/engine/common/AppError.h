#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace velmora {

// Base of every error the product throws: its description is the text the user sees.
class AppError : public std::exception {
public:
    [[nodiscard]] virtual QString description() const = 0;
    const char *what() const noexcept override;

private:
    mutable QByteArray whatText_;
};

// A failed file-system call, described with the C library's text for its errno.
class FileSystemError : public AppError {
public:
    FileSystemError(int errorNumber, QString operation, QString path);

    // Uses the current errno.
    [[nodiscard]] static FileSystemError fromErrno(const QString &operation, const QString &path);

    [[nodiscard]] QString description() const override;
    [[nodiscard]] int errorNumber() const { return errorNumber_; }
    [[nodiscard]] const QString &path() const { return path_; }

private:
    int errorNumber_;
    QString operation_;
    QString path_;
};

[[nodiscard]] QString systemErrorText(int errorNumber);

// The text the user sees for any thrown error: an AppError's description, else the standard
// exception's what().
[[nodiscard]] QString errorDescription(const std::exception_ptr &error);

} // namespace velmora
