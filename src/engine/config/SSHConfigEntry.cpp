#include "SSHConfigEntry.h"

#include "SSHConfigArguments.h"
#include "common/TextRules.h"

#include <algorithm>

namespace velmora {

namespace {

// A line whose value is only a comment has no value for ssh, which then refuses the file.
std::optional<QString> firstValue(const SSHConfigEntry &entry, QLatin1String normalizedName)
{
    for (const SSHConfigField &field : entry.fields) {
        if (field.normalizedName == normalizedName) {
            QString value = field.effectiveValue();
            return value.isEmpty() ? std::nullopt : std::optional(std::move(value));
        }
    }
    return std::nullopt;
}

} // namespace

size_t qHash(const SSHConfigField &field, size_t seed) noexcept
{
    return qHashMulti(seed, field.id, field.name, field.value, field.normalizedName);
}

size_t qHash(const SSHConfigEntry &entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.id, entry.host, entry.lineNumber, qHashRange(entry.fields.begin(), entry.fields.end()),
                      entry.sourceFingerprint);
}

QString SSHConfigField::effectiveValue() const { return sshConfigEffectiveValue(value); }

QStringList SSHConfigEntry::patterns() const { return sshConfigArguments(host).value_or(QStringList { host }); }

std::optional<QString> SSHConfigEntry::user() const { return firstValue(*this, QLatin1String("user")); }

QString SSHConfigEntry::hostName() const
{
    return firstValue(*this, QLatin1String("hostname")).value_or(sshConfigEffectiveValue(host));
}

bool SSHConfigEntry::fuzzyMatches(const QString &query, const SSHConfigEntry &entry)
{
    return fuzzyMatches(text::FuzzyQuery(query), entry);
}

bool SSHConfigEntry::fuzzyMatches(const text::FuzzyQuery &query, const SSHConfigEntry &entry)
{
    if (query.isEmpty())
        return true;
    if (query.matches(entry.hostName()) || query.matches(entry.host))
        return true;
    for (const SSHConfigField &field : entry.fields) {
        if (field.normalizedName == QLatin1String("identityfile") && query.matches(field.value))
            return true;
    }
    const std::optional<QString> user = entry.user();
    return user && query.matches(*user);
}

QString rawValue(SSHConfigSortOrder order)
{
    switch (order) {
    case SSHConfigSortOrder::original:
        return QStringLiteral("original");
    case SSHConfigSortOrder::hostAscending:
        return QStringLiteral("hostAscending");
    case SSHConfigSortOrder::hostDescending:
        return QStringLiteral("hostDescending");
    case SSHConfigSortOrder::hostNameAscending:
        return QStringLiteral("hostNameAscending");
    case SSHConfigSortOrder::hostNameDescending:
        return QStringLiteral("hostNameDescending");
    }
    Q_UNREACHABLE();
}

QString title(SSHConfigSortOrder order)
{
    switch (order) {
    case SSHConfigSortOrder::original:
        return QStringLiteral("Default");
    case SSHConfigSortOrder::hostAscending:
        return QStringLiteral("Host A-Z");
    case SSHConfigSortOrder::hostDescending:
        return QStringLiteral("Host Z-A");
    case SSHConfigSortOrder::hostNameAscending:
        return QStringLiteral("HostName A-Z");
    case SSHConfigSortOrder::hostNameDescending:
        return QStringLiteral("HostName Z-A");
    }
    Q_UNREACHABLE();
}

QList<SSHConfigEntry> sortedBy(QList<SSHConfigEntry> entries, SSHConfigSortOrder order)
{
    if (order == SSHConfigSortOrder::original)
        return entries;
    const bool byHostName = order == SSHConfigSortOrder::hostNameAscending || order == SSHConfigSortOrder::hostNameDescending;
    const bool descending = order == SSHConfigSortOrder::hostDescending || order == SSHConfigSortOrder::hostNameDescending;
    const auto key = [byHostName](const SSHConfigEntry &entry) { return byHostName ? entry.hostName() : entry.host; };
    std::stable_sort(entries.begin(), entries.end(), [&](const SSHConfigEntry &a, const SSHConfigEntry &b) {
        const int comparison = text::localizedStandardCompare(key(a), key(b));
        return descending ? comparison > 0 : comparison < 0;
    });
    return entries;
}

} // namespace velmora
