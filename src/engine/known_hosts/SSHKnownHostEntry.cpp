/*
 * Stores known_hosts entries compactly and answers the Known Hosts list's questions about them.
 * Each text field is a byte span into a shared UTF-8 buffer: the file's bytes for a parsed line,
 * or a private buffer built by the Fields constructor for an entry made by hand. Accessors decode
 * spans to QString only when asked. Parsed entries derive display key type, fingerprint and id
 * from key type, digest and line number, while hand-made ones read them from their own spans.
 * Search, equality and hashing work on raw bytes where they can, and sorting turns each entry into
 * an integer key that a SortKeyCache keeps per kind.
 */
#include "SSHKnownHostEntry.h"

#include "common/StrictDecoding.h"
#include "common/TextRules.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

QString textOf(QByteArrayView utf8) { return utf8Text(utf8); }

// Presence comes from the span's size, not from its bytes: a comment span of size 0 yields an
// empty string, while size -1 yields nullopt.
std::optional<QString> optionalTextOf(QByteArrayView utf8, bool present)
{
    return present ? std::optional(textOf(utf8)) : std::nullopt;
}

// Unknown types come back as written. Sk types never hit the first checks, since "sk-ssh-ed25519…"
// is not "ssh-ed25519" and "sk-ecdsa…" does not start with "ecdsa-"; "ecdsa-sha2-nistp256", for
// example, gives "ECDSA".
QString displayKeyTypeOf(QByteArrayView keyType)
{
    if (keyType == "ssh-ed25519")
        return QStringLiteral("ED25519");
    if (keyType == "ssh-rsa" || keyType == "rsa-sha2-256" || keyType == "rsa-sha2-512")
        return QStringLiteral("RSA");
    if (keyType.startsWith("ecdsa-"))
        return QStringLiteral("ECDSA");
    if (keyType.startsWith("sk-ssh-ed25519"))
        return QStringLiteral("SK-ED25519");
    if (keyType.startsWith("sk-ecdsa"))
        return QStringLiteral("SK-ECDSA");
    return textOf(keyType);
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Only A-Z change; bytes of 0x80 and above never arrive, because the byte path first requires both
// sides to be ASCII.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// The search's test for one field. Searching every entry at each key press must not copy every
// field, so ASCII against ASCII, where ignoring case means A-Z as a-z, is compared as bytes;
// anything else goes through Qt's comparison, whose case folding reaches beyond ASCII.
class Query {
public:
    // asciiLower_ holds the lowercased query only when the whole query is ASCII; otherwise it
    // stays empty and every test falls back to QString.
    explicit Query(const QString &trimmed)
        : text_(trimmed)
        , asciiLower_(isAscii(trimmed.toUtf8()) ? std::optional(trimmed.toLatin1().toLower()) : std::nullopt)
    {
    }

    [[nodiscard]] bool isIn(const QString &text) const { return text.contains(text_, Qt::CaseInsensitive); }

    // A plain substring scan, lowering the haystack byte by byte. For example, query "Git" gives
    // the needle "git", which matches "GitHub.com" at start 0. A haystack shorter than the needle
    // never enters the loop and returns false.
    [[nodiscard]] bool isIn(QByteArrayView utf8) const
    {
        if (!asciiLower_ || !isAscii(utf8))
            return isIn(textOf(utf8));
        const QByteArrayView needle(*asciiLower_);
        for (qsizetype start = 0; start + needle.size() <= utf8.size(); ++start) {
            qsizetype i = 0;
            while (i < needle.size() && asciiLower(utf8[start + i]) == needle[i])
                ++i;
            if (i == needle.size())
                return true;
        }
        return false;
    }

private:
    QString text_;
    std::optional<QByteArray> asciiLower_;
};

// The display hosts' places, names in Finder order. Every hashed line shows as "Hashed Host (Line
// N)", a name of its own, but known_hosts hosts hold no white space, so no other name comes between
// two of them: the group is placed by one of its names, and each line within it by its number.
// Collating one name per distinct host instead of one per hashed line is most of a sort's time saved.
SortKeys hostKeys(const QList<SSHKnownHostEntry> &entries)
{
    QStringList names;
    std::vector<qsizetype> nameOf;
    nameOf.reserve(size_t(entries.size()));
    std::optional<qsizetype> hashedName;
    for (const SSHKnownHostEntry &entry : entries) {
        if (!entry.isHashed()) {
            nameOf.push_back(names.size());
            names.append(entry.hosts());
            continue;
        }
        if (!hashedName) {
            hashedName = names.size();
            names.append(entry.displayHost());
        }
        nameOf.push_back(*hashedName);
    }
    const SortKeys ranks = rankKeys(names);
    SortKeys keys;
    keys.reserve(nameOf.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A file of at most 256 MiB has far fewer than 2^32 lines.
        const qint64 withinName = entries.at(i).isHashed() ? (entries.at(i).lineNumber() & 0xffffffff) : 0;
        keys.push_back(ranks[size_t(nameOf[size_t(i)])] << 32 | withinName);
    }
    return keys;
}

} // namespace

// Copies every field into one private buffer so that a hand-made entry reads through the same
// spans as a parsed one. Absent optionals keep the default size of -1, and madeByHand_ keeps its
// default of true.
SSHKnownHostEntry::SSHKnownHostEntry(const Fields &fields)
    : lineNumber_(fields.lineNumber)
{
    QByteArray bytes;
    const auto append = [&bytes](const std::optional<QString> &text) {
        Span span;
        if (text) {
            const QByteArray utf8 = text->toUtf8();
            span = { qint32(bytes.size()), qint32(utf8.size()) };
            bytes += utf8;
        }
        return span;
    };
    spans_ = { append(fields.rawLine), append(fields.marker), append(fields.hosts), append(fields.keyType),
               append(fields.publicKeyBase64), append(fields.comment) };
    id_ = append(fields.id);
    displayKeyType_ = append(fields.displayKeyType);
    fingerprint_ = append(fields.fingerprint);
    source_ = std::make_shared<const QByteArray>(std::move(bytes));
}

// Only spans and digest are kept. With madeByHand_ false, id, display key type and fingerprint are
// computed on each call.
SSHKnownHostEntry::SSHKnownHostEntry(std::shared_ptr<const QByteArray> source, qint64 lineNumber,
                                     const LineSpans &spans, const Sha256Digest &keyDigest)
    : source_(std::move(source))
    , lineNumber_(lineNumber)
    , spans_(spans)
    , madeByHand_(false)
    , keyDigest_(keyDigest)
{
}

// A default-constructed entry has no source, so every field reads as empty.
QByteArrayView SSHKnownHostEntry::bytesOf(Span span) const
{
    if (!source_ || span.size < 0)
        return {};
    return QByteArrayView(*source_).sliced(span.start, span.size);
}

// For a parsed entry this is rebuilt on each call, which costs a fingerprint encoding every time.
QString SSHKnownHostEntry::id() const
{
    if (madeByHand_)
        return textOf(bytesOf(id_));
    return QString::number(lineNumber_) + QLatin1Char(':') + fingerprint() + QLatin1Char(':') + hosts();
}

std::optional<QString> SSHKnownHostEntry::marker() const
{
    return optionalTextOf(bytesOf(spans_.marker), spans_.marker.size >= 0);
}

QString SSHKnownHostEntry::hosts() const { return textOf(bytesOf(spans_.hosts)); }

QString SSHKnownHostEntry::keyType() const { return textOf(bytesOf(spans_.keyType)); }

QString SSHKnownHostEntry::displayKeyType() const
{
    return madeByHand_ ? textOf(bytesOf(displayKeyType_)) : displayKeyTypeOf(bytesOf(spans_.keyType));
}

QString SSHKnownHostEntry::publicKeyBase64() const { return textOf(bytesOf(spans_.publicKeyBase64)); }

QString SSHKnownHostEntry::fingerprint() const
{
    return madeByHand_ ? textOf(bytesOf(fingerprint_)) : sshFingerprint(keyDigest_);
}

std::optional<QString> SSHKnownHostEntry::comment() const
{
    return optionalTextOf(bytesOf(spans_.comment), spans_.comment.size >= 0);
}

QString SSHKnownHostEntry::rawLine() const { return textOf(bytesOf(spans_.rawLine)); }

// The values follow the order in which Fields declares its members.
SSHKnownHostEntry::Fields SSHKnownHostEntry::fields() const
{
    return { id(),          lineNumber_,       marker(),      hosts(),   keyType(),
             displayKeyType(), publicKeyBase64(), fingerprint(), comment(), rawLine() };
}

// The "|1|" prefix marks hashing, and the line number is what keeps each hashed line's name
// distinct.
QString SSHKnownHostEntry::displayHost() const
{
    if (isHashed())
        return QStringLiteral("Hashed Host (Line %1)").arg(lineNumber_);
    return hosts();
}

// Byte fields are tested first, and the first hit stops the search. The display host is tried only
// for hashed entries, because otherwise it equals the hosts, and an absent comment is skipped.
bool SSHKnownHostEntry::fuzzyMatches(const QString &query, const SSHKnownHostEntry &entry)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(query);
    if (trimmed.isEmpty())
        return true;
    const Query search(trimmed);
    const QByteArrayView hosts = entry.bytesOf(entry.spans_.hosts);
    return search.isIn(hosts) || (entry.isHashed() && search.isIn(entry.displayHost()))
        || search.isIn(entry.bytesOf(entry.spans_.keyType)) || search.isIn(entry.displayKeyType())
        || search.isIn(entry.fingerprint())
        || (entry.spans_.comment.size >= 0 && search.isIn(entry.bytesOf(entry.spans_.comment)));
}

// Bytes are compared rather than spans, because equal text can sit at different offsets in
// different buffers, such as a line whose comment was rebuilt. sameOptional also requires presence
// to agree, so an absent comment differs from an empty one.
bool operator==(const SSHKnownHostEntry &a, const SSHKnownHostEntry &b)
{
    using Spans = SSHKnownHostEntry::LineSpans;
    const auto sameText = [&](SSHKnownHostEntry::Span Spans::*field) {
        return a.bytesOf(a.spans_.*field) == b.bytesOf(b.spans_.*field);
    };
    const auto sameOptional = [&](SSHKnownHostEntry::Span Spans::*field) {
        return ((a.spans_.*field).size >= 0) == ((b.spans_.*field).size >= 0) && sameText(field);
    };
    if (a.lineNumber_ != b.lineNumber_ || !sameText(&Spans::rawLine) || !sameOptional(&Spans::marker)
        || !sameText(&Spans::hosts) || !sameText(&Spans::keyType) || !sameText(&Spans::publicKeyBase64)
        || !sameOptional(&Spans::comment))
        return false;
    // Entries read from files derive the rest from what was compared, apart from the digest.
    if (!a.madeByHand_ && !b.madeByHand_)
        return a.keyDigest_ == b.keyDigest_;
    // A mixed pair, or two hand-made entries, compare their derived fields as text.
    return a.fingerprint() == b.fingerprint() && a.displayKeyType() == b.displayKeyType() && a.id() == b.id();
}

// Two hand-made entries that differ only in id or fingerprint hash alike, but they still compare
// unequal.
size_t qHash(const SSHKnownHostEntry &entry, size_t seed) noexcept
{
    // Equal entries have equal lines; the fields derived from a line need not be hashed again.
    return qHashMulti(seed, entry.lineNumber_, entry.bytesOf(entry.spans_.rawLine), entry.bytesOf(entry.spans_.hosts));
}

// rawValue gives each case's name as text, and title gives the label shown for it.
QString rawValue(SSHKnownHostSortOrder order)
{
    switch (order) {
    case SSHKnownHostSortOrder::original:
        return QStringLiteral("original");
    case SSHKnownHostSortOrder::hostAscending:
        return QStringLiteral("hostAscending");
    case SSHKnownHostSortOrder::hostDescending:
        return QStringLiteral("hostDescending");
    case SSHKnownHostSortOrder::keyTypeAscending:
        return QStringLiteral("keyTypeAscending");
    }
    Q_UNREACHABLE();
}

QString title(SSHKnownHostSortOrder order)
{
    switch (order) {
    case SSHKnownHostSortOrder::original:
        return QStringLiteral("Line Order");
    case SSHKnownHostSortOrder::hostAscending:
        return QStringLiteral("Host A-Z");
    case SSHKnownHostSortOrder::hostDescending:
        return QStringLiteral("Host Z-A");
    case SSHKnownHostSortOrder::keyTypeAscending:
        return QStringLiteral("Key Type");
    }
    Q_UNREACHABLE();
}

// A fresh cache on each call, so no keys carry over between calls.
QList<SSHKnownHostEntry> sortedBy(const QList<SSHKnownHostEntry> &entries, SSHKnownHostSortOrder order)
{
    SortKeyCache cache;
    return permuted(entries, sortedPositions(entries, order, cache));
}

// Line keys are made first in every case, because the host and key type orders are also given them
// for ties. Each kind's keys are built at most once per cache.
std::vector<qsizetype> sortedPositions(const QList<SSHKnownHostEntry> &entries, SSHKnownHostSortOrder order,
                                       SortKeyCache &cache)
{
    enum Kind { line, host, keyType };
    const SortKeys &lines = cache.keys(line, [&] {
        SortKeys keys;
        keys.reserve(size_t(entries.size()));
        for (const SSHKnownHostEntry &entry : entries)
            keys.push_back(entry.lineNumber());
        return keys;
    });
    switch (order) {
    case SSHKnownHostSortOrder::original:
        return positionsInOrder(lines, false);
    case SSHKnownHostSortOrder::hostAscending:
    case SSHKnownHostSortOrder::hostDescending:
        return positionsInOrder(cache.keys(host, [&] { return hostKeys(entries); }),
                                order == SSHKnownHostSortOrder::hostDescending, &lines);
    case SSHKnownHostSortOrder::keyTypeAscending:
        // Sorting by the display label ranks "ssh-rsa" and "rsa-sha2-512" together as "RSA".
        return positionsInOrder(cache.keys(keyType,
                                           [&] { return rankKeysOf(entries, &SSHKnownHostEntry::displayKeyType); }),
                                false, &lines);
    }
    Q_UNREACHABLE();
}

} // namespace velmora
