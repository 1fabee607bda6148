#include "AskPassScript.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

QString scriptText(const QString &markerPath, const std::optional<QString> &secretVariable)
{
    const QString marker = shellQuoted(markerPath);
    if (!secretVariable)
        return QStringLiteral("#!/bin/sh\n: > %1 2>/dev/null\nexit 1\n").arg(marker);
    // noclobber turns the marker into a once-only latch: only the first prompt gets the secret.
    return QStringLiteral("#!/bin/sh\n"
                          "if (set -C; : > %1) 2>/dev/null; then\n"
                          "  printf '%s\\n' \"$%2\"\n"
                          "  exit 0\n"
                          "fi\n"
                          "exit 1\n")
        .arg(marker, *secretVariable);
}

} // namespace

AskPassScript::AskPassScript(const QString &namePrefix, std::optional<QString> secretVariable)
    : script_(namePrefix, QStringLiteral(".sh"))
    , markerPath_(script_.path().chopped(3) + QStringLiteral(".asked"))
{
    script_.write(scriptText(markerPath_, secretVariable).toUtf8());
}

AskPassScript::~AskPassScript() { ::unlink(QFile::encodeName(markerPath_).constData()); }

bool AskPassScript::wasAsked() const
{
    struct stat info {};
    return ::lstat(QFile::encodeName(markerPath_).constData(), &info) == 0;
}

} // namespace velmora
