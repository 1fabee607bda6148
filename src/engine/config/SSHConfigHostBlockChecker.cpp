#include "SSHConfigHostBlockChecker.h"

#include "SSHConfigCheckCopy.h"
#include "SSHConfigParser.h"
#include "common/CapturedRun.h"
#include "common/TextRules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace velmora {

namespace {

constexpr std::chrono::milliseconds stopStep { 500 };

// When no pattern of the block gives a name: ssh still reads every line of the block, it only
// applies none of them.
const QString unmatchedName = QStringLiteral("velmora-config-check");

// ssh's glob: "*" stands for any run of characters, "?" for one.
bool matchesPattern(QStringView name, QStringView pattern)
{
    if (pattern.isEmpty())
        return name.isEmpty();
    if (pattern.front() == u'*') {
        for (qsizetype skipped = 0; skipped <= name.size(); ++skipped) {
            if (matchesPattern(name.sliced(skipped), pattern.sliced(1)))
                return true;
        }
        return false;
    }
    return !name.isEmpty() && (pattern.front() == u'?' || pattern.front() == name.front())
        && matchesPattern(name.sliced(1), pattern.sliced(1));
}

// What ssh takes as one host name on its command line: "user@" and "ssh://" would be read apart,
// and a leading "-" as an option.
bool isPlainHostName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('-')) && !name.contains(QLatin1Char('@'))
        && !name.startsWith(QLatin1String("ssh://")) && !text::containsWhitespaceOrNewline(name)
        && std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// ssh names the file and line before each reason ("<file> line 3: Bad port '99999'." or
// "<file>: line 3: Bad configuration option: usekeychain") and ends with a count of them; the
// user reads the reasons alone, or, for an included file, with that file's own path.
QString reasonOf(const CapturedRun &run, const SSHConfigCheckCopy &copy)
{
    const QString file = QRegularExpression::escape(copy.configPath());
    const QRegularExpression location(QStringLiteral("^") + file + QStringLiteral(":? line \\d+: |^") + file
                                      + QStringLiteral(": "));
    static const QRegularExpression count(QStringLiteral("^(.*: )?terminating, \\d+ bad configuration options$"));
    QStringList reasons;
    for (QString line : QString::fromUtf8(run.errorOutput).split(QLatin1Char('\n'))) {
        line = text::trimmedWhitespaceAndNewlines(copy.withOriginalPaths(line.remove(location)));
        if (!line.isEmpty() && !count.match(line).hasMatch())
            reasons.append(line);
    }
    if (reasons.isEmpty())
        return QStringLiteral("ssh refused the Host block (exit status %1).").arg(run.exitStatus);
    return reasons.join(QLatin1Char('\n'));
}

bool isRefusal(const CapturedRun &run)
{
    if (run.exitStatus != 0)
        return true;
    const QString errors = QString::fromUtf8(run.errorOutput);
    return errors.contains(QLatin1String("Bad ")) || errors.contains(QLatin1String("extra arguments"));
}

} // namespace

QString SSHConfigCheckError::description() const
{
    switch (kind_) {
    case Kind::refusedBySSH:
        return reason_;
    case Kind::unfinished:
        return QStringLiteral("ssh did not finish checking the Host block within %1 seconds; nothing was written.")
            .arg(double(limit_.count()) / 1000.0);
    }
    Q_UNREACHABLE();
}

SSHConfigHostBlockChecker::SSHConfigHostBlockChecker(QString sshPath, std::chrono::milliseconds limit)
    : ssh_(std::move(sshPath))
    , limit_(limit)
{
}

std::optional<QString> SSHConfigHostBlockChecker::matchingName(const QStringList &patterns)
{
    QStringList negated;
    for (const QString &pattern : patterns) {
        if (pattern.startsWith(QLatin1Char('!')))
            negated.append(pattern.mid(1));
    }
    // ssh matches Host patterns as written, letter case included.
    for (const QString &pattern : patterns) {
        if (pattern.startsWith(QLatin1Char('!')))
            continue;
        for (const QString &fill : { QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("0") }) {
            QString name = pattern;
            name.replace(QLatin1Char('*'), fill).replace(QLatin1Char('?'), fill);
            const bool excluded = std::any_of(negated.begin(), negated.end(),
                                              [&](const QString &exclusion) { return matchesPattern(name, exclusion); });
            if (isPlainHostName(name) && !excluded)
                return name;
        }
    }
    return std::nullopt;
}

void SSHConfigHostBlockChecker::check(const QByteArray &config, const QString &block) const
{
    if (!QFileInfo(ssh_).isExecutable())
        return;
    const QList<SSHConfigEntry> entries = SSHConfigParser::parseDocument(block, QString()).entries();
    const QString name =
        entries.isEmpty() ? unmatchedName : matchingName(entries.first().patterns()).value_or(unmatchedName);
    const SSHConfigCheckCopy copy(config);

    std::optional<CapturedRun> run;
    try {
        // A Match exec line the copy missed would run its command through $SHELL: make that false.
        run = runCapturingOutput(ssh_,
                                 { QStringLiteral("-G"), QStringLiteral("-T"), QStringLiteral("-o"),
                                   QStringLiteral("CanonicalizeHostname=no"), QStringLiteral("-F"), copy.configPath(),
                                   QStringLiteral("--"), name },
                                 { QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("LC_ALL=C"),
                                   QStringLiteral("SHELL=/bin/false") },
                                 limit_, stopStep);
    } catch (const FileSystemError &error) {
        if (error.path() == ssh_)
            return; // ssh could not be started
        throw;
    }
    if (!run)
        throw SSHConfigCheckError::unfinished(limit_);
    if (isRefusal(*run))
        throw SSHConfigCheckError::refusedBySSH(reasonOf(*run, copy));
}

} // namespace velmora
