#include "SSHWorkspaceValidator.h"

#include "SSHWorkspacePath.h"
#include "common/FileSystem.h"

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
    : SSHWorkspaceValidator(std::make_shared<FileSystem>())
{
}

SSHWorkspaceValidator::SSHWorkspaceValidator(std::shared_ptr<const FileSystem> fileSystem)
    : fileSystem_(std::move(fileSystem))
{
}

QString SSHWorkspaceValidator::validate(const QString &directoryPath) const
{
    using Kind = SSHWorkspaceDirectoryError::Kind;
    const QString path = SSHWorkspacePath::normalizeDirectoryPath(directoryPath);
    const QString shown = SSHWorkspacePath::displayPath(path);
    if (!fileSystem_->exists(path))
        throw SSHWorkspaceDirectoryError(Kind::directoryMissing, shown);
    if (!fileSystem_->isDirectory(path))
        throw SSHWorkspaceDirectoryError(Kind::notDirectory, shown);
    if (!fileSystem_->isReadableByUser(path))
        throw SSHWorkspaceDirectoryError(Kind::unreadable, shown);
    try {
        (void)fileSystem_->contentsOfDirectory(path);
    } catch (const FileSystemError &) {
        throw SSHWorkspaceDirectoryError(Kind::unreadable, shown);
    }
    return path;
}

} // namespace velmora
