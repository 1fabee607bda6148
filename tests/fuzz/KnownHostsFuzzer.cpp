// Holds the known_hosts reader's promises for any UTF-8 text: every entry is the line it names,
// as found in the text, it reads as a plain line-by-line reading of the rules does, chunks read on
// several threads give the same entries, and sorting loses or adds no entry.
#include "common/Sha256.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"
#include "known_hosts/SSHKnownHostEntry.h"
#include "known_hosts/SSHKnownHostsParser.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

void require(bool holds, const char *promise, const QString &text)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\ninput: %s\n", promise, text.toUtf8().toPercentEncoding(" #@|=").constData());
    std::abort();
}

// The lines as the file's reader counts them, worked out here on its own: CR LF and a lone CR
// end a line as LF does.
QStringList linesOf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

QString displayKeyType(const QString &keyType)
{
    if (keyType == QLatin1String("ssh-ed25519"))
        return QStringLiteral("ED25519");
    if (keyType == QLatin1String("ssh-rsa") || keyType == QLatin1String("rsa-sha2-256")
        || keyType == QLatin1String("rsa-sha2-512"))
        return QStringLiteral("RSA");
    if (keyType.startsWith(QLatin1String("ecdsa-")))
        return QStringLiteral("ECDSA");
    if (keyType.startsWith(QLatin1String("sk-ssh-ed25519")))
        return QStringLiteral("SK-ED25519");
    if (keyType.startsWith(QLatin1String("sk-ecdsa")))
        return QStringLiteral("SK-ECDSA");
    return keyType;
}

// Each line read on its own with Qt's string functions: the reading the byte reader must match.
QList<SSHKnownHostEntry::Fields> plainReading(const QStringList &lines)
{
    QList<SSHKnownHostEntry::Fields> entries;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = text::trimmedWhitespaceAndNewlines(lines.at(i));
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = text::splitAtWhitespace(trimmed);
        const qsizetype first = fields.first().startsWith(QLatin1Char('@')) ? 1 : 0;
        if (fields.size() - first < 3)
            continue;
        const std::optional<QByteArray> key = decodeBase64Strict(fields.at(first + 2));
        if (!key)
            continue;
        SSHKnownHostEntry::Fields entry;
        entry.lineNumber = i + 1;
        if (first == 1)
            entry.marker = fields.first();
        entry.hosts = fields.at(first);
        entry.keyType = fields.at(first + 1);
        entry.displayKeyType = displayKeyType(entry.keyType);
        entry.publicKeyBase64 = fields.at(first + 2);
        entry.fingerprint = sshFingerprint(sha256(*key));
        if (fields.size() > first + 3)
            entry.comment = fields.mid(first + 3).join(QLatin1Char(' '));
        entry.rawLine = lines.at(i);
        entry.id = QString::number(entry.lineNumber) + QLatin1Char(':') + entry.fingerprint + QLatin1Char(':') + entry.hosts;
        entries.append(entry);
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The storage refuses text that is not UTF-8 before parsing.
    const auto text = decodeUtf8Strict(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!text)
        return 0;
    const QList<SSHKnownHostEntry> entries = SSHKnownHostsStorage::parse(*text);
    const QStringList lines = linesOf(*text);
    const QList<SSHKnownHostEntry::Fields> expected = plainReading(lines);
    require(entries.size() == expected.size(), "the same lines are entries as in a plain reading", *text);
    for (qsizetype i = 0; i < entries.size() && i < expected.size(); ++i)
        require(entries.at(i).fields() == expected.at(i), "every field reads as in a plain reading", *text);
    // Chunks of a few bytes put chunk edges everywhere a large file could have them.
    const auto chunked = SSHKnownHostsParser::parse(text->toUtf8(), qsizetype(1 + size % 13));
    require(chunked && *chunked == entries, "chunks read as the whole text does", *text);
    qint64 previousLine = 0;
    for (const SSHKnownHostEntry &entry : entries) {
        require(entry.lineNumber() > previousLine && entry.lineNumber() <= lines.size(),
                "line numbers rise within the text", *text);
        previousLine = entry.lineNumber();
        require(entry.rawLine() == lines.at(entry.lineNumber() - 1), "the raw line is the line at its number", *text);
        require(text->contains(entry.rawLine()), "the raw line is in the text", *text);
        require(entry.rawLine().contains(entry.hosts()) && entry.rawLine().contains(entry.keyType())
                    && entry.rawLine().contains(entry.publicKeyBase64()),
                "hosts, key type and key come from the raw line", *text);
        require(entry.fingerprint().startsWith(QLatin1String("SHA256:")) && entry.fingerprint().size() == 50,
                "the fingerprint is a SHA-256 digest", *text);
        require(entry.id() == QString::number(entry.lineNumber()) + QLatin1Char(':') + entry.fingerprint() + QLatin1Char(':')
                        + entry.hosts(),
                "the id is line, fingerprint and hosts", *text);
        (void)entry.displayHost();
        (void)SSHKnownHostEntry::fuzzyMatches(entry.hosts().left(3), entry);
    }
    for (const SSHKnownHostSortOrder order : allCases<SSHKnownHostSortOrder>) {
        QList<SSHKnownHostEntry> sorted = sortedBy(entries, order);
        require(sorted.size() == entries.size(), "sorting keeps every entry", *text);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return a.lineNumber() < b.lineNumber(); });
        require(sorted == entries, "sorting only reorders", *text);
    }
    return 0;
}
