#include "SSHWorkspacePath.h"

#include "common/Paths.h"
#include "common/TextRules.h"

namespace velmora::SSHWorkspacePath {

namespace {

QString appendingConfig(const QString &directory)
{
    return directory == QLatin1String("/") ? QStringLiteral("/config") : directory + QStringLiteral("/config");
}

} // namespace

QString defaultDirectoryPath() { return normalizeDirectoryPath(QStringLiteral("~/.ssh")); }

QString normalizeDirectoryPath(const QString &path)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(path);
    return paths::standardizedPath(trimmed.isEmpty() ? QStringLiteral("~/.ssh") : trimmed);
}

QString displayPath(const QString &path)
{
    return paths::abbreviatingHome(normalizeDirectoryPath(path), paths::homeDirectory());
}

QString configFilePath(const QString &directoryPath) { return appendingConfig(normalizeDirectoryPath(directoryPath)); }

QString configDisplayPath(const QString &directoryPath) { return appendingConfig(displayPath(directoryPath)); }

} // namespace velmora::SSHWorkspacePath
