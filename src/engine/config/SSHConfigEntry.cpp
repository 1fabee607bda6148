/*
 * Answers questions about one SSH config Host entry from a shared text record, decoding values
 * only when asked. A parsed entry uses its block number to index into its file's shared bytes,
 * field table and keyword table. An assembled entry instead keeps its id, host, fields and
 * fingerprint in a separate payload. Each accessor checks which kind it has, and an entry without
 * text yields empty values. Value lookups and fuzzy search walk the fields through forEachField,
 * and the sort helpers rank entries by Host or HostName and permute them.
 */
#include "SSHConfigEntry.h"

#include "SSHConfigArguments.h"
#include "SSHConfigText.h"
#include "common/Sha256.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace velmora {

size_t qHash(const SSHConfigField &field, size_t seed) noexcept
{
    return qHashMulti(seed, field.id, field.name, field.value, field.normalizedName);
}

size_t qHash(const SSHConfigEntry &entry, size_t seed) noexcept
{
    // What equal entries share, whether read or assembled.
    return qHashMulti(seed, entry.id(), entry.lineNumber());
}

QString SSHConfigField::effectiveValue() const
{
    // ssh hands the rest of a command line to the shell untouched, quotes and "#" included.
    static const QStringList commands { QStringLiteral("proxycommand"), QStringLiteral("localcommand"),
                                        QStringLiteral("remotecommand"), QStringLiteral("knownhostscommand") };
    // Values of these four keywords are returned as written; any other keyword's value goes
    // through sshConfigEffectiveValue.
    return commands.contains(normalizedName) ? value : sshConfigEffectiveValue(value);
}

SSHConfigEntry::SSHConfigEntry(std::shared_ptr<const detail::SSHConfigText> text, quint32 block)
    : text_(std::move(text))
    , block_(block)
{
}

SSHConfigEntry SSHConfigEntry::assembled(QString id, QString host, int lineNumber, QList<SSHConfigField> fields,
                                         QString sourceFingerprint)
{
    // lineNumber() reads the line from the block record, so an assembled entry gets one record as
    // well. Its payload answers for id, host, fields and fingerprint.
    auto text = std::make_shared<detail::SSHConfigText>();
    text->blocks.push_back({ 0, 0, lineNumber, 0, 0 });
    text->assembled = std::make_unique<const detail::SSHConfigAssembledEntry>(detail::SSHConfigAssembledEntry {
        std::move(id), std::move(host), std::move(fields), std::move(sourceFingerprint) });
    return SSHConfigEntry(std::move(text), 0);
}

// Null only for an entry without text, which each caller checks first.
const detail::SSHConfigBlockRecord *SSHConfigEntry::block() const { return text_ ? &text_->blocks[block_] : nullptr; }

QString SSHConfigEntry::id() const
{
    if (!text_)
        return {};
    if (text_->assembled)
        return text_->assembled->id;
    // A parsed id joins path, line and host, for example "/p/config:3:web", so reading the same
    // block again gives the same id.
    return text_->configPath + QLatin1Char(':') + QString::number(lineNumber()) + QLatin1Char(':') + host();
}

QString SSHConfigEntry::configPath() const
{
    if (!text_)
        return {};
    if (!text_->assembled)
        return text_->configPath;
    const QString suffix = QLatin1Char(':') + QString::number(lineNumber()) + QLatin1Char(':') + host();
    const QString &id = text_->assembled->id;
    return id.endsWith(suffix) ? id.chopped(suffix.size()) : QString();
}

QString SSHConfigEntry::host() const
{
    if (!text_)
        return {};
    // A parsed block's first field is its Host line.
    return text_->assembled ? text_->assembled->host : text_->value(text_->fields[block()->firstField]);
}

int SSHConfigEntry::lineNumber() const { return text_ ? block()->lineNumber : 0; }

QList<SSHConfigField> SSHConfigEntry::fields() const
{
    QList<SSHConfigField> fields;
    if (!text_)
        return fields;
    if (text_->assembled)
        return text_->assembled->fields;
    const detail::SSHConfigBlockRecord &record = *block();
    const QString line = QString::number(record.lineNumber) + QLatin1Char(':');
    fields.reserve(record.fieldCount);
    for (quint32 i = 0; i < record.fieldCount; ++i) {
        const detail::SSHConfigFieldRecord &field = text_->fields[record.firstField + i];
        const detail::SSHConfigKeyword &keyword = text_->keywords[field.keyword];
        // "<line>:host", then "<line>:<index>:<key>"
        QString id = i == 0 ? line + keyword.key : line + QString::number(i) + QLatin1Char(':') + keyword.key;
        fields.append({ std::move(id), keyword.name, text_->value(field), keyword.key });
    }
    return fields;
}

// A view into the shared bytes, valid only while that text is alive.
QByteArrayView SSHConfigEntry::rawUtf8() const { return text_ ? text_->blockBytes(*block()) : QByteArrayView(); }

void SSHConfigEntry::appendIndentedUtf8(QByteArray &target, QByteArrayView propertyIndent) const
{
    if (!text_ || text_->assembled)
        return;
    const detail::SSHConfigBlockRecord &record = *block();
    const char *const bytes = text_->bytes.constData();
    // The parser found the directive lines: everything between them is copied as it is.
    quint32 copied = record.start;
    // Field 0, the Host line, is copied untouched. Each later directive's leading spaces and tabs
    // are replaced by propertyIndent, and blank or comment lines between directives are copied
    // with the bytes before it. With indent "  ", "Host a\n\tUser b\n" becomes "Host a\n  User
    // b\n".
    for (quint32 i = 1; i < record.fieldCount; ++i) {
        const quint32 lineStart = text_->fields[record.firstField + i].lineStart;
        quint32 contentStart = lineStart;
        while (bytes[contentStart] == ' ' || bytes[contentStart] == '\t')
            ++contentStart;
        target.append(bytes + copied, lineStart - copied);
        target.append(propertyIndent);
        copied = contentStart;
    }
    // Copies the remainder, from the last directive's content to the end of the block.
    target.append(bytes + copied, record.end - copied);
}

QString SSHConfigEntry::rawText() const { return utf8Text(rawUtf8()); }

QString SSHConfigEntry::sourceFingerprint() const
{
    if (!text_)
        return {};
    // Any change to a parsed block's bytes changes its fingerprint.
    return text_->assembled ? text_->assembled->sourceFingerprint : hexText(sha256(rawUtf8()));
}

// The visitor gets a key and a callable for the value, and returns false to stop. A value string
// is built only when the callable is invoked.
template<typename Visit>
void SSHConfigEntry::forEachField(Visit visit) const
{
    if (!text_)
        return;
    if (text_->assembled) {
        for (const SSHConfigField &field : text_->assembled->fields) {
            if (!visit(QStringView(field.normalizedName), [&] { return field.value; }))
                return;
        }
        return;
    }
    const detail::SSHConfigBlockRecord &record = *block();
    for (quint32 i = 0; i < record.fieldCount; ++i) {
        const detail::SSHConfigFieldRecord &field = text_->fields[record.firstField + i];
        if (!visit(QStringView(text_->keywords[field.keyword].key), [&] { return text_->value(field); }))
            return;
    }
}

std::optional<QString> SSHConfigEntry::firstWrittenValue(QLatin1String key) const
{
    std::optional<QString> found;
    // Stops at the first field with the key, so later lines with the same key are never read.
    forEachField([&](QStringView fieldKey, const auto &value) {
        if (fieldKey != key)
            return true;
        found = value();
        return false;
    });
    return found;
}

std::optional<QString> SSHConfigEntry::firstValue(QLatin1String key) const
{
    const std::optional<QString> written = firstWrittenValue(key);
    if (!written)
        return std::nullopt;
    // A line whose value is only a comment has no value for ssh, which then refuses the file.
    QString effective = sshConfigEffectiveValue(*written);
    // Only the first written line counts. If its value is empty once comments are dropped, the
    // result is absent rather than a later line's value.
    return effective.isEmpty() ? std::nullopt : std::optional(std::move(effective));
}

QStringList SSHConfigEntry::patterns() const
{
    const QString host = this->host();
    // A Host value that cannot be split into arguments stands as a single pattern.
    return sshConfigArguments(host).value_or(QStringList { host });
}

QString SSHConfigEntry::effectiveHost() const { return sshConfigEffectiveValue(host()); }

std::optional<QString> SSHConfigEntry::user() const { return firstValue(QLatin1String("user")); }

QString SSHConfigEntry::hostName() const
{
    // Falls back to the effective Host value when no HostName line has a value.
    return firstValue(QLatin1String("hostname")).value_or(effectiveHost());
}

bool SSHConfigEntry::fuzzyMatches(const QString &query, const SSHConfigEntry &entry)
{
    return fuzzyMatches(text::FuzzyQuery(query), entry);
}

bool SSHConfigEntry::fuzzyMatches(const text::FuzzyQuery &query, const SSHConfigEntry &entry)
{
    if (query.isEmpty())
        return true;
    // Tries HostName, then Host, then each IdentityFile value as written, then User, and returns
    // at the first match.
    if (query.matches(entry.hostName()) || query.matches(entry.host()))
        return true;
    bool matched = false;
    entry.forEachField([&](QStringView key, const auto &value) {
        // Each field overwrites matched, and returning its negation stops the walk at the first
        // matching IdentityFile.
        matched = key == QLatin1String("identityfile") && query.matches(value());
        return !matched;
    });
    if (matched)
        return true;
    const std::optional<QString> user = entry.user();
    return user && query.matches(*user);
}

bool operator==(const SSHConfigEntry &a, const SSHConfigEntry &b)
{
    // Entries that share text are equal exactly when their block indices are. Two entries without
    // text also land here.
    if (a.text_ == b.text_)
        return a.block_ == b.block_;
    if (!a.text_ || !b.text_)
        return false;
    // When either side is assembled, every accessor is compared, so an assembled entry can equal a
    // parsed one with the same id, host, line, fields and fingerprint.
    if (a.text_->assembled || b.text_->assembled) {
        return a.id() == b.id() && a.host() == b.host() && a.lineNumber() == b.lineNumber() && a.fields() == b.fields()
            && a.sourceFingerprint() == b.sourceFingerprint();
    }
    // The fields follow from the text.
    return a.lineNumber() == b.lineNumber() && a.text_->configPath == b.text_->configPath && a.rawUtf8() == b.rawUtf8();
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
    // Reached only for a value outside the enumeration.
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

QList<SSHConfigEntry> sortedBy(const QList<SSHConfigEntry> &entries, SSHConfigSortOrder order)
{
    // The original order is returned as given. Other orders compute their keys into a cache that
    // lives only for this call.
    if (order == SSHConfigSortOrder::original)
        return entries;
    SortKeyCache cache;
    return permuted(entries, sortedPositions(entries, order, cache));
}

std::vector<qsizetype> sortedPositions(const QList<SSHConfigEntry> &entries, SSHConfigSortOrder order,
                                       SortKeyCache &cache)
{
    enum Kind { host, hostName };
    // The four other orders use two keys, each sorted ascending or descending.
    const bool byHostName = order == SSHConfigSortOrder::hostNameAscending || order == SSHConfigSortOrder::hostNameDescending;
    const bool descending = order == SSHConfigSortOrder::hostDescending || order == SSHConfigSortOrder::hostNameDescending;
    if (order == SSHConfigSortOrder::original)
        return positionsInPlace(entries.size());
    // An entry's strings are made from its text when asked for: each is made once here.
    const SortKeys &keys = cache.keys(byHostName ? hostName : host, [&] {
        return rankKeysOf(entries,
                          [byHostName](const SSHConfigEntry &entry) { return byHostName ? entry.hostName() : entry.host(); });
    });
    return positionsInOrder(keys, descending);
}

} // namespace velmora
