#include "SSHKnownHostEntry.h"

#include "common/TextRules.h"

#include <algorithm>

namespace velmora {

QString SSHKnownHostEntry::displayHost() const
{
    if (isHashed())
        return QStringLiteral("Hashed Host (Line %1)").arg(lineNumber);
    return hosts;
}

bool SSHKnownHostEntry::fuzzyMatches(const QString &query, const SSHKnownHostEntry &entry)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(query);
    if (trimmed.isEmpty())
        return true;
    const auto matches = [&](const QString &candidate) { return candidate.contains(trimmed, Qt::CaseInsensitive); };
    return matches(entry.hosts) || matches(entry.displayHost()) || matches(entry.keyType)
        || matches(entry.displayKeyType) || matches(entry.fingerprint) || (entry.comment && matches(*entry.comment));
}

size_t qHash(const SSHKnownHostEntry &entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.id, entry.lineNumber, entry.marker.has_value(), entry.marker.value_or(QString()),
                      entry.hosts, entry.keyType, entry.displayKeyType, entry.publicKeyBase64, entry.fingerprint,
                      entry.comment.has_value(), entry.comment.value_or(QString()), entry.rawLine);
}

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

QList<SSHKnownHostEntry> sortedBy(QList<SSHKnownHostEntry> entries, SSHKnownHostSortOrder order)
{
    // Names that compare the same go by line number, in the descending order too.
    const auto byName = [](auto name, bool ascending) {
        return [name, ascending](const SSHKnownHostEntry &a, const SSHKnownHostEntry &b) {
            const int comparison = text::localizedStandardCompare(name(a), name(b));
            if (comparison != 0)
                return ascending ? comparison < 0 : comparison > 0;
            return a.lineNumber < b.lineNumber;
        };
    };
    const auto displayHost = [](const SSHKnownHostEntry &entry) { return entry.displayHost(); };
    const auto displayKeyType = [](const SSHKnownHostEntry &entry) { return entry.displayKeyType; };
    switch (order) {
    case SSHKnownHostSortOrder::original:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.lineNumber < b.lineNumber; });
        break;
    case SSHKnownHostSortOrder::hostAscending:
        std::stable_sort(entries.begin(), entries.end(), byName(displayHost, true));
        break;
    case SSHKnownHostSortOrder::hostDescending:
        std::stable_sort(entries.begin(), entries.end(), byName(displayHost, false));
        break;
    case SSHKnownHostSortOrder::keyTypeAscending:
        std::stable_sort(entries.begin(), entries.end(), byName(displayKeyType, true));
        break;
    }
    return entries;
}

} // namespace velmora
