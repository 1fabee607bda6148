/*
 * Writes a shell askpass script and reads its behaviour back through marker files that sit beside
 * it. Each run touches the asked marker, and answers are handed out once each through numbered
 * markers. A run that finds them all taken touches the declined marker and exits 1. The destructor
 * removes every marker the script could have made.
 */
#include "AskPassScript.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

AskPassScript::AskPassScript(const QString &namePrefix, std::optional<Answers> answers)
    : script_(namePrefix, QStringLiteral(".sh"))
    , askedMarkerPath_(script_.path().chopped(3) + QStringLiteral(".asked"))
    , declinedMarkerPath_(script_.path().chopped(3) + QStringLiteral(".declined"))
    , times_(answers ? std::max(answers->times, 0) : 0)
{
    QString text = QStringLiteral("#!/bin/sh\n: > %1 2>/dev/null\n").arg(shellQuoted(askedMarkerPath_));
    if (answers && times_ > 0) {
        if (answers->onlyPrompt)
            text += QStringLiteral("[ \"$1\" = %1 ] || exit 1\n").arg(shellQuoted(*answers->onlyPrompt));
        QStringList numbers;
        // With times 2 the loop list is "1 2". The first run creates base.1 and prints the secret,
        // and the second creates base.2. A third finds both and falls through to decline.
        for (int answer = 1; answer <= times_; ++answer)
            numbers << QString::number(answer);
        // noclobber turns each numbered marker into a once-only latch.
        text += QStringLiteral("for answer in %1; do\n"
                               "  if (set -C; : > %2.$answer) 2>/dev/null; then\n"
                               "    printf '%s\\n' \"$%3\"\n"
                               "    exit 0\n"
                               "  fi\n"
                               "done\n")
                    .arg(numbers.join(QLatin1Char(' ')), shellQuoted(answerMarkerBase()), answers->secretVariable);
    }
    text += QStringLiteral(": > %1 2>/dev/null\nexit 1\n").arg(shellQuoted(declinedMarkerPath_));
    script_.write(text.toUtf8());
}

AskPassScript::~AskPassScript()
{
    ::unlink(QFile::encodeName(askedMarkerPath_).constData());
    ::unlink(QFile::encodeName(declinedMarkerPath_).constData());
    for (int answer = 1; answer <= times_; ++answer)
        ::unlink(QFile::encodeName(answerMarkerBase() + QLatin1Char('.') + QString::number(answer)).constData());
}

QString AskPassScript::answerMarkerBase() const { return script_.path().chopped(3) + QStringLiteral(".answered"); }

namespace {

bool exists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

bool AskPassScript::wasAsked() const { return exists(askedMarkerPath_); }

bool AskPassScript::wasDeclined() const { return exists(declinedMarkerPath_); }

} // namespace velmora
