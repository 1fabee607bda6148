#pragma once

#include "common/AppError.h"

#include <QString>

#include <memory>

namespace velmora {

class FileSystem;

// Why a chosen workspace directory cannot be used; carries the directory's "~" form.
class SSHWorkspaceDirectoryError : public AppError {
public:
    enum class Kind { directoryMissing, notDirectory, unreadable };

    SSHWorkspaceDirectoryError(Kind kind, QString displayPath);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &displayPath() const { return displayPath_; }
    [[nodiscard]] QString description() const override;

    friend bool operator==(const SSHWorkspaceDirectoryError &a, const SSHWorkspaceDirectoryError &b)
    {
        return a.kind_ == b.kind_ && a.displayPath_ == b.displayPath_;
    }

private:
    Kind kind_;
    QString displayPath_;
};

class SSHWorkspaceValidating {
public:
    virtual ~SSHWorkspaceValidating() = default;
    // Returns the normalised path; throws SSHWorkspaceDirectoryError.
    [[nodiscard]] virtual QString validate(const QString &directoryPath) const = 0;
};

// Only reads: nothing is created or changed.
class SSHWorkspaceValidator final : public SSHWorkspaceValidating {
public:
    SSHWorkspaceValidator();
    explicit SSHWorkspaceValidator(std::shared_ptr<const FileSystem> fileSystem);

    [[nodiscard]] QString validate(const QString &directoryPath) const override;

private:
    std::shared_ptr<const FileSystem> fileSystem_;
};

} // namespace velmora
