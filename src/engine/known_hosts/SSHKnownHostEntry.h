#pragma once

#include "common/Enumeration.h"
#include "common/Sha256.h"
#include "common/SortKeys.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// One accepted line of known_hosts. An entry read from a file keeps no text of its own: its
// fields are spans of the file's UTF-8 bytes, which all entries of that file share, and its
// fingerprint is the key's digest. A known_hosts file can hold hundreds of thousands of lines.
class SSHKnownHostEntry {
public:
    // Every field as text, for an entry made by hand.
    struct Fields {
        QString id;                     // "<lineNumber>:<fingerprint>:<hosts>"
        qint64 lineNumber = 0;          // counting every line, blank and comment lines included
        std::optional<QString> marker;  // "@cert-authority", "@revoked", … with its "@"
        QString hosts;                  // as written; "|1|…" is a hashed host
        QString keyType;                // as written, e.g. "ssh-ed25519"
        QString displayKeyType;         // "ED25519", "RSA", …
        QString publicKeyBase64;
        QString fingerprint;            // "SHA256:" and the unpadded base64 digest of the key
        std::optional<QString> comment; // the fields after the key, joined with single spaces
        QString rawLine;                // the whole line as found, without its line ending

        friend bool operator==(const Fields &, const Fields &) = default;
    };

    // Where a line's fields lie in the bytes it was read from; a negative size is an absent field.
    struct Span {
        qint32 start = 0;
        qint32 size = -1;
    };
    struct LineSpans {
        Span rawLine;
        Span marker;
        Span hosts;
        Span keyType;
        Span publicKeyBase64;
        Span comment;
    };

    SSHKnownHostEntry() = default;
    explicit SSHKnownHostEntry(const Fields &fields);
    // A line read from `source`; the key's digest gives the fingerprint and with it the id.
    SSHKnownHostEntry(std::shared_ptr<const QByteArray> source, qint64 lineNumber, const LineSpans &spans,
                      const Sha256Digest &keyDigest);

    [[nodiscard]] QString id() const;
    [[nodiscard]] qint64 lineNumber() const { return lineNumber_; }
    [[nodiscard]] std::optional<QString> marker() const;
    [[nodiscard]] QString hosts() const;
    [[nodiscard]] QString keyType() const;
    [[nodiscard]] QString displayKeyType() const;
    [[nodiscard]] QString publicKeyBase64() const;
    [[nodiscard]] QString fingerprint() const;
    [[nodiscard]] std::optional<QString> comment() const;
    [[nodiscard]] QString rawLine() const;
    [[nodiscard]] Fields fields() const;

    // The raw line's UTF-8 bytes, shared with the entry.
    [[nodiscard]] QByteArrayView rawLineUtf8() const { return bytesOf(spans_.rawLine); }

    [[nodiscard]] bool isHashed() const { return bytesOf(spans_.hosts).startsWith("|1|"); }
    // "Hashed Host (Line <n>)" for a hashed entry, else the hosts.
    [[nodiscard]] QString displayHost() const;

    // The Known Hosts search: the trimmed query, ignoring case, inside the hosts, the display
    // host, either key type, the fingerprint or the comment. A blank query matches everything.
    [[nodiscard]] static bool fuzzyMatches(const QString &query, const SSHKnownHostEntry &entry);

    // Every field compared as text.
    friend bool operator==(const SSHKnownHostEntry &a, const SSHKnownHostEntry &b);
    friend size_t qHash(const SSHKnownHostEntry &entry, size_t seed) noexcept;

private:
    [[nodiscard]] QByteArrayView bytesOf(Span span) const;

    std::shared_ptr<const QByteArray> source_;
    qint64 lineNumber_ = 0;
    LineSpans spans_;
    // An entry made by hand holds these as text; one read from a file derives them.
    Span id_;
    Span displayKeyType_;
    Span fingerprint_;
    bool madeByHand_ = true;
    Sha256Digest keyDigest_ {};
};

[[nodiscard]] size_t qHash(const SSHKnownHostEntry &entry, size_t seed = 0) noexcept;

enum class SSHKnownHostSortOrder { original, hostAscending, hostDescending, keyTypeAscending };

template<>
inline constexpr auto allCases<SSHKnownHostSortOrder> = std::array {
    SSHKnownHostSortOrder::original,
    SSHKnownHostSortOrder::hostAscending,
    SSHKnownHostSortOrder::hostDescending,
    SSHKnownHostSortOrder::keyTypeAscending,
};

[[nodiscard]] QString rawValue(SSHKnownHostSortOrder order);
[[nodiscard]] QString title(SSHKnownHostSortOrder order);

static_assert(SortOrderOption<SSHKnownHostSortOrder>);

// A stable sort; names in Finder order, equal names by line number.
[[nodiscard]] QList<SSHKnownHostEntry> sortedBy(const QList<SSHKnownHostEntry> &entries, SSHKnownHostSortOrder order);
// The positions of the entries in sortedBy's order. The keys are taken from `cache`, which belongs
// to these entries, or made and kept there.
[[nodiscard]] std::vector<qsizetype> sortedPositions(const QList<SSHKnownHostEntry> &entries,
                                                     SSHKnownHostSortOrder order, SortKeyCache &cache);

} // namespace velmora
