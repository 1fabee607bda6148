#include "SSHWorkspaceValidator.h"

#include "SSHWorkspacePath.h"
#include "common/FileManager.h"

namespace velmora {

SSHWorkspaceDirectoryError::SSHWorkspaceDirectoryError(Kind kind, QString displayPath)
    : kind_(kind)
    , displayPath_(std::move(displayPath))
{
}

QString SSHWorkspaceDirectoryError::description() const
{
    switch (kind_) {
    case Kind::directoryMissing:
        return QStringLiteral("The SSH workspace directory does not exist: ") + displayPath_;
    case Kind::notDirectory:
        return QStringLiteral("The SSH workspace path is not a directory: ") + displayPath_;
    case Kind::unreadable:
        return QStringLiteral("The SSH workspace directory is not readable: ") + displayPath_;
    }
    Q_UNREACHABLE();
}

SSHWorkspaceValidator::SSHWorkspaceValidator()
    : SSHWorkspaceValidator(std::make_shared<FileManager>())
{
}

SSHWorkspaceValidator::SSHWorkspaceValidator(std::shared_ptr<const FileManager> fileManager)
    : fileManager_(std::move(fileManager))
{
}

QString SSHWorkspaceValidator::validate(const QString &directoryPath) const
{
    using Kind = SSHWorkspaceDirectoryError::Kind;
    const QString path = SSHWorkspacePath::normalizeDirectoryPath(directoryPath);
    const QString shown = SSHWorkspacePath::displayPath(path);
    if (!fileManager_->exists(path))
        throw SSHWorkspaceDirectoryError(Kind::directoryMissing, shown);
    if (!fileManager_->isDirectory(path))
        throw SSHWorkspaceDirectoryError(Kind::notDirectory, shown);
    if (!fileManager_->isReadableByUser(path))
        throw SSHWorkspaceDirectoryError(Kind::unreadable, shown);
    try {
        (void)fileManager_->contentsOfDirectory(path);
    } catch (const FileSystemError &) {
        throw SSHWorkspaceDirectoryError(Kind::unreadable, shown);
    }
    return path;
}

} // namespace velmora
