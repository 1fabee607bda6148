#include "ExternalTool.h"

#include "common/Paths.h"
#include "common/TextRules.h"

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
    return paths::standardizedPath(trimmed.isEmpty() ? defaultPath : trimmed);
}

QString displayPath(const QString &path)
{
    return paths::abbreviatingHome(normalizeExecutablePath(path, path), paths::homeDirectory());
}

} // namespace ExternalToolPath

} // namespace velmora
