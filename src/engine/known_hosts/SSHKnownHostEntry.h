#pragma once

#include "common/Enumeration.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One accepted line of known_hosts.
struct SSHKnownHostEntry {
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

    [[nodiscard]] bool isHashed() const { return hosts.startsWith(QLatin1String("|1|")); }
    // "Hashed Host (Line <n>)" for a hashed entry, else the hosts.
    [[nodiscard]] QString displayHost() const;

    // The Known Hosts search: the trimmed query, ignoring case, inside the hosts, the display
    // host, either key type, the fingerprint or the comment. A blank query matches everything.
    [[nodiscard]] static bool fuzzyMatches(const QString &query, const SSHKnownHostEntry &entry);

    friend bool operator==(const SSHKnownHostEntry &, const SSHKnownHostEntry &) = default;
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
[[nodiscard]] QList<SSHKnownHostEntry> sortedBy(QList<SSHKnownHostEntry> entries, SSHKnownHostSortOrder order);

} // namespace velmora
