#include "SSHWorkspacePath.h"

#include "common/Paths.h"
#include "common/TextRules.h"

#include <QDir>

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
    QString chosen = text::trimmedWhitespaceAndNewlines(path);
    if (chosen.isEmpty())
        chosen = QStringLiteral("~/.ssh");
    const QString expanded = paths::expandTilde(chosen);
    const QString absolute = QDir::isAbsolutePath(expanded) ? expanded : QDir::currentPath() + QLatin1Char('/') + expanded;
    QString cleaned = QDir::cleanPath(absolute);
    // A file URL drops ".." above the root; cleanPath keeps it.
    while (cleaned == QLatin1String("/..") || cleaned.startsWith(QLatin1String("/../")))
        cleaned = cleaned.size() == 3 ? QStringLiteral("/") : cleaned.mid(3);
    return cleaned;
}

QString displayPath(const QString &path)
{
    return paths::abbreviatingHome(normalizeDirectoryPath(path), paths::homeDirectory());
}

QString configFilePath(const QString &directoryPath) { return appendingConfig(normalizeDirectoryPath(directoryPath)); }

QString configDisplayPath(const QString &directoryPath) { return appendingConfig(displayPath(directoryPath)); }

} // namespace velmora::SSHWorkspacePath
