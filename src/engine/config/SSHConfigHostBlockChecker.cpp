#include "SSHConfigHostBlockChecker.h"

#include "SSHConfigCheckCopy.h"
#include "SSHConfigParser.h"
#include "common/CapturedRun.h"
#include "common/Paths.h"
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

// The complaint as the user reads it. ssh names the copy's file and line before each reason
// ("<file> line 3: Bad port '99999'." or "<file>: line 3: Bad configuration option: usekeychain").
// A line of the block keeps ssh's reason alone; any other line is named by the file as the user
// knows it, its number there and the Host block it stands in, since the user never touched it.
SSHConfigCheckError::Complaint complaintAt(const SSHConfigCheckCopy::Location &location,
                                           const SSHConfigChangedBlock &block)
{
    if (!location.includedFile && block.contains(location.line))
        return { location.reason, true };
    const QString file = location.includedFile
        ? paths::abbreviatingHome(*location.includedFile, paths::homeDirectory())
        : block.configDisplayPath;
    const int line = location.includedFile ? location.line : block.diskLine(location.line);
    const QString section =
        location.hostPatterns ? QStringLiteral(" (Host ") + *location.hostPatterns + QLatin1Char(')') : QString();
    return { file + QStringLiteral(" line ") + QString::number(line) + section + QStringLiteral(": ") + location.reason,
             false };
}

// ssh ends with a count of the bad lines, which the user does not need.
QList<SSHConfigCheckError::Complaint> complaintsOf(const CapturedRun &run, const SSHConfigCheckCopy &copy,
                                                   const SSHConfigChangedBlock &block)
{
    const QRegularExpression configPrefix(QStringLiteral("^") + QRegularExpression::escape(copy.configPath())
                                          + QStringLiteral(": "));
    static const QRegularExpression count(QStringLiteral("^(.*: )?terminating, \\d+ bad configuration options$"));
    QList<SSHConfigCheckError::Complaint> complaints;
    for (QString line : QString::fromUtf8(run.errorOutput).split(QLatin1Char('\n'))) {
        line = text::trimmedWhitespaceAndNewlines(line);
        if (line.isEmpty() || count.match(line).hasMatch())
            continue;
        if (const std::optional<SSHConfigCheckCopy::Location> location = copy.locationOf(line)) {
            complaints.append(complaintAt(*location, block));
            continue;
        }
        // Without a line, the message is about the host name ssh was asked for or the run itself.
        line = text::trimmedWhitespaceAndNewlines(copy.withOriginalPaths(line.remove(configPrefix)));
        if (!line.isEmpty())
            complaints.append({ line, true });
    }
    if (complaints.isEmpty())
        complaints.append({ QStringLiteral("ssh refused the Host block (exit status %1).").arg(run.exitStatus), true });
    return complaints;
}

bool isRefusal(const CapturedRun &run)
{
    if (run.exitStatus != 0)
        return true;
    const QString errors = QString::fromUtf8(run.errorOutput);
    return errors.contains(QLatin1String("Bad ")) || errors.contains(QLatin1String("extra arguments"));
}

} // namespace

bool SSHConfigCheckError::concernsBlock() const
{
    return std::any_of(complaints_.begin(), complaints_.end(), [](const Complaint &c) { return c.aboutBlock; });
}

QString SSHConfigCheckError::description() const
{
    switch (kind_) {
    case Kind::refusedBySSH: {
        QStringList lines;
        for (const Complaint &complaint : complaints_)
            lines.append(complaint.text);
        return lines.join(QLatin1Char('\n'));
    }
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

void SSHConfigHostBlockChecker::check(const QByteArray &config, const SSHConfigChangedBlock &block) const
{
    if (!QFileInfo(ssh_).isExecutable())
        return;
    const QList<SSHConfigEntry> entries = SSHConfigParser::parseDocument(block.text, QString()).entries();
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
        throw SSHConfigCheckError::refusedBySSH(complaintsOf(*run, copy, block));
}

} // namespace velmora
