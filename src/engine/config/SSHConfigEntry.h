#pragma once

#include "common/Enumeration.h"
#include "common/TextRules.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One line of a Host block: the Host line itself or a directive.
struct SSHConfigField {
    QString id;
    QString name;           // as written in the file
    QString value;
    QString normalizedName; // lower case; every lookup by keyword compares this

    // The value as ssh reads it: quotes removed, a trailing comment dropped. `value` keeps the
    // text as written, which the Host block editor shows and writes back.
    [[nodiscard]] QString effectiveValue() const;

    friend bool operator==(const SSHConfigField &, const SSHConfigField &) = default;
};

[[nodiscard]] size_t qHash(const SSHConfigField &field, size_t seed = 0) noexcept;

// One Host block of the client configuration, as the parser read it.
struct SSHConfigEntry {
    QString id;
    QString host;   // the pattern list as written
    int lineNumber = 0;
    QList<SSHConfigField> fields; // the Host line first, then the directives in file order
    QString sourceFingerprint;    // finds the block again in the file before a change

    // The Host line's patterns as ssh reads them (a trailing comment is none).
    [[nodiscard]] QStringList patterns() const;
    // The first User line's value as ssh reads it; later ones are ignored, as ssh does.
    [[nodiscard]] std::optional<QString> user() const;
    // The first HostName line's value as ssh reads it, else the pattern list.
    [[nodiscard]] QString hostName() const;

    // The Config list's search: HostName, Host, every IdentityFile value, then User.
    [[nodiscard]] static bool fuzzyMatches(const QString &query, const SSHConfigEntry &entry);
    [[nodiscard]] static bool fuzzyMatches(const text::FuzzyQuery &query, const SSHConfigEntry &entry);

    friend bool operator==(const SSHConfigEntry &, const SSHConfigEntry &) = default;
};

[[nodiscard]] size_t qHash(const SSHConfigEntry &entry, size_t seed = 0) noexcept;

enum class SSHConfigSortOrder { original, hostAscending, hostDescending, hostNameAscending, hostNameDescending };

template<>
inline constexpr auto allCases<SSHConfigSortOrder> = std::array {
    SSHConfigSortOrder::original,          SSHConfigSortOrder::hostAscending,
    SSHConfigSortOrder::hostDescending,    SSHConfigSortOrder::hostNameAscending,
    SSHConfigSortOrder::hostNameDescending,
};

[[nodiscard]] QString rawValue(SSHConfigSortOrder order);
[[nodiscard]] QString title(SSHConfigSortOrder order);

static_assert(SortOrderOption<SSHConfigSortOrder>);

// A stable sort; `original` keeps the given (file) order.
[[nodiscard]] QList<SSHConfigEntry> sortedBy(QList<SSHConfigEntry> entries, SSHConfigSortOrder order);

} // namespace velmora
