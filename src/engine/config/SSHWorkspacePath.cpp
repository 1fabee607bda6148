#include "SSHWorkspacePath.h"

#include "common/Paths.h"
#include "common/TextRules.h"

namespace velmora::SSHWorkspacePath {

namespace {

QString appending(const QString &directory, QLatin1String name)
{
    return directory == QLatin1String("/") ? QLatin1Char('/') + name : directory + QLatin1Char('/') + name;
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

QString configFilePath(const QString &directoryPath)
{
    return appending(normalizeDirectoryPath(directoryPath), QLatin1String("config"));
}

QString configDisplayPath(const QString &directoryPath)
{
    return appending(displayPath(directoryPath), QLatin1String("config"));
}

QString knownHostsFilePath(const QString &directoryPath)
{
    return appending(normalizeDirectoryPath(directoryPath), QLatin1String("known_hosts"));
}

QString knownHostsDisplayPath(const QString &directoryPath)
{
    return appending(displayPath(directoryPath), QLatin1String("known_hosts"));
}

} // namespace velmora::SSHWorkspacePath
