#include "ExternalTool.h"

#include "common/Paths.h"
#include "common/TextRules.h"

#include <QDir>

namespace velmora {

QString rawValue(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::sshKeygen:
        return QStringLiteral("sshKeygen");
    }
    Q_UNREACHABLE();
}

QString defaultPath(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::sshKeygen:
        return QStringLiteral("/usr/bin/ssh-keygen");
    }
    Q_UNREACHABLE();
}

ExternalToolStatus::ExternalToolStatus(Kind kind, QString path)
    : kind_(kind)
    , path_(std::move(path))
{
}

QString ExternalToolStatus::title() const
{
    switch (kind_) {
    case Kind::available:
        return QStringLiteral("Found");
    case Kind::missing:
        return QStringLiteral("Missing");
    case Kind::notExecutable:
        return QStringLiteral("Not executable");
    case Kind::invalidBinary:
        return QStringLiteral("Invalid binary");
    }
    Q_UNREACHABLE();
}

std::optional<QString> ExternalToolStatus::warningMessage() const
{
    const QString shown = ExternalToolPath::displayPath(path_);
    switch (kind_) {
    case Kind::available:
        return std::nullopt;
    case Kind::missing:
        return QStringLiteral("ssh-keygen was not found at %1. Choose the binary in Settings to enable key "
                              "generation and passphrase changes.").arg(shown);
    case Kind::notExecutable:
        return QStringLiteral("ssh-keygen at %1 is not executable. Choose a valid binary in Settings.").arg(shown);
    case Kind::invalidBinary:
        return QStringLiteral("The file at %1 does not behave like ssh-keygen. Choose the real ssh-keygen binary "
                              "in Settings.").arg(shown);
    }
    Q_UNREACHABLE();
}

namespace ExternalToolPath {

QString normalizeExecutablePath(const QString &path, const QString &defaultPath)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(path);
    const QString chosen = trimmed.isEmpty() ? defaultPath : trimmed;
    const QString expanded = paths::expandTilde(chosen);
    // A file URL is absolute: a relative path is taken from the current folder.
    const QString absolute = QDir::isAbsolutePath(expanded) ? expanded : QDir::current().filePath(expanded);
    QString cleaned = QDir::cleanPath(absolute);
    // cleanPath keeps ".." above the root ("/../x"); the root is its own parent.
    while (cleaned.startsWith(QLatin1String("/..")) && (cleaned.size() == 3 || cleaned.at(3) == QLatin1Char('/')))
        cleaned.remove(0, 3);
    return cleaned.isEmpty() ? QStringLiteral("/") : cleaned;
}

QString displayPath(const QString &path)
{
    const QString normalized = normalizeExecutablePath(path, path);
    const QString home = paths::homeDirectory();
    if (normalized == home)
        return QStringLiteral("~");
    if (normalized.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + normalized.mid(home.size());
    return normalized;
}

} // namespace ExternalToolPath

} // namespace velmora
