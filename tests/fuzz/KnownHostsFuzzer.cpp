// Holds the known_hosts reader's promises for any UTF-8 text: every entry is the line it names,
// as found in the text, and sorting loses or adds no entry.
#include "common/StrictDecoding.h"
#include "known_hosts/SSHKnownHostEntry.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The storage refuses text that is not UTF-8 before parsing.
    const auto text = decodeUtf8Strict(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!text)
        return 0;
    const QList<SSHKnownHostEntry> entries = SSHKnownHostsStorage::parse(*text);
    const QStringList lines = linesOf(*text);
    qint64 previousLine = 0;
    for (const SSHKnownHostEntry &entry : entries) {
        require(entry.lineNumber > previousLine && entry.lineNumber <= lines.size(),
                "line numbers rise within the text", *text);
        previousLine = entry.lineNumber;
        require(entry.rawLine == lines.at(entry.lineNumber - 1), "the raw line is the line at its number", *text);
        require(text->contains(entry.rawLine), "the raw line is in the text", *text);
        require(entry.rawLine.contains(entry.hosts) && entry.rawLine.contains(entry.keyType)
                    && entry.rawLine.contains(entry.publicKeyBase64),
                "hosts, key type and key come from the raw line", *text);
        require(entry.fingerprint.startsWith(QLatin1String("SHA256:")) && entry.fingerprint.size() == 50,
                "the fingerprint is a SHA-256 digest", *text);
        require(entry.id == QString::number(entry.lineNumber) + QLatin1Char(':') + entry.fingerprint + QLatin1Char(':')
                        + entry.hosts,
                "the id is line, fingerprint and hosts", *text);
        (void)entry.displayHost();
        (void)SSHKnownHostEntry::fuzzyMatches(entry.hosts.left(3), entry);
    }
    for (const SSHKnownHostSortOrder order : allCases<SSHKnownHostSortOrder>) {
        QList<SSHKnownHostEntry> sorted = sortedBy(entries, order);
        require(sorted.size() == entries.size(), "sorting keeps every entry", *text);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return a.lineNumber < b.lineNumber; });
        require(sorted == entries, "sorting only reorders", *text);
    }
    return 0;
}
