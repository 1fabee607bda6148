#include "KeyTypes.h"

#include "common/TextRules.h"

#include <algorithm>
#include <limits>

namespace velmora {

QString rawValue(SSHKeyKind kind)
{
    switch (kind) {
    case SSHKeyKind::completePair:
        return QStringLiteral("completePair");
    case SSHKeyKind::privateKey:
        return QStringLiteral("privateKey");
    case SSHKeyKind::publicKey:
        return QStringLiteral("publicKey");
    }
    Q_UNREACHABLE();
}

QString rawValue(SSHKeyListKind kind)
{
    switch (kind) {
    case SSHKeyListKind::completePairs:
        return QStringLiteral("completePairs");
    case SSHKeyListKind::otherKeys:
        return QStringLiteral("otherKeys");
    }
    Q_UNREACHABLE();
}

QString rawValue(SSHKeySortOrder order)
{
    switch (order) {
    case SSHKeySortOrder::nameAscending:
        return QStringLiteral("nameAscending");
    case SSHKeySortOrder::nameDescending:
        return QStringLiteral("nameDescending");
    case SSHKeySortOrder::createdAscending:
        return QStringLiteral("createdAscending");
    case SSHKeySortOrder::createdDescending:
        return QStringLiteral("createdDescending");
    }
    Q_UNREACHABLE();
}

QString title(SSHKeySortOrder order)
{
    switch (order) {
    case SSHKeySortOrder::nameAscending:
        return QStringLiteral("Name A-Z");
    case SSHKeySortOrder::nameDescending:
        return QStringLiteral("Name Z-A");
    case SSHKeySortOrder::createdAscending:
        return QStringLiteral("Created Oldest First");
    case SSHKeySortOrder::createdDescending:
        return QStringLiteral("Created Newest First");
    }
    Q_UNREACHABLE();
}

QString rawValue(SSHKeyGenerationType type)
{
    switch (type) {
    case SSHKeyGenerationType::ed25519:
        return QStringLiteral("ed25519");
    case SSHKeyGenerationType::rsa:
        return QStringLiteral("rsa");
    case SSHKeyGenerationType::ecdsa:
        return QStringLiteral("ecdsa");
    }
    Q_UNREACHABLE();
}

QString title(SSHKeyGenerationType type)
{
    switch (type) {
    case SSHKeyGenerationType::ed25519:
        return QStringLiteral("ED25519");
    case SSHKeyGenerationType::rsa:
        return QStringLiteral("RSA 4096");
    case SSHKeyGenerationType::ecdsa:
        return QStringLiteral("ECDSA P-256");
    }
    Q_UNREACHABLE();
}

QString sshKeygenType(SSHKeyGenerationType type) { return rawValue(type); }

std::optional<int> bitCount(SSHKeyGenerationType type)
{
    switch (type) {
    case SSHKeyGenerationType::ed25519:
        return std::nullopt;
    case SSHKeyGenerationType::rsa:
        return 4096;
    case SSHKeyGenerationType::ecdsa:
        return 256;
    }
    Q_UNREACHABLE();
}

QString defaultFileName(SSHKeyGenerationType type)
{
    return QStringLiteral("id_") + sshKeygenType(type);
}

QString SSHKeyItem::defaultRenameName() const
{
    const QLatin1String suffix(".pub");
    if (kind == SSHKeyKind::publicKey && name.endsWith(suffix))
        return name.chopped(suffix.size());
    return name;
}

QString SSHKeyItem::defaultDuplicateName() const { return defaultRenameName() + QStringLiteral("-copy"); }

bool SSHKeyItem::canUseReplacementName(const QString &proposedName) const
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(proposedName);
    return !trimmed.isEmpty() && !text::canonicallyEqual(trimmed, defaultRenameName())
        && !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QLatin1Char(':'))
        && trimmed != QLatin1String(".") && trimmed != QLatin1String("..");
}

namespace {

bool canonicallyEqual(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || text::canonicallyEqual(*a, *b));
}

// Equal texts under canonical equivalence have the same decomposed form, so hash that.
size_t hashCanonical(const QString &text, size_t seed)
{
    return qHash(text.normalized(QString::NormalizationForm_D), seed);
}

size_t hashCanonical(const std::optional<QString> &text, size_t seed)
{
    seed = qHashMulti(seed, text.has_value());
    return text ? hashCanonical(*text, seed) : seed;
}

} // namespace

bool operator==(const SSHKeyItem &a, const SSHKeyItem &b)
{
    return text::canonicallyEqual(a.id, b.id) && text::canonicallyEqual(a.name, b.name)
        && canonicallyEqual(a.publicKeyPath, b.publicKeyPath) && canonicallyEqual(a.privateKeyPath, b.privateKeyPath)
        && text::canonicallyEqual(a.filePath, b.filePath) && a.kind == b.kind && text::canonicallyEqual(a.type, b.type)
        && text::canonicallyEqual(a.fingerprint, b.fingerprint) && text::canonicallyEqual(a.comment, b.comment)
        && a.createdAt == b.createdAt && a.isPassphraseProtected == b.isPassphraseProtected;
}

size_t qHash(const SSHKeyItem &item, size_t seed)
{
    seed = hashCanonical(item.id, seed);
    seed = hashCanonical(item.name, seed);
    seed = hashCanonical(item.publicKeyPath, seed);
    seed = hashCanonical(item.privateKeyPath, seed);
    seed = hashCanonical(item.filePath, seed);
    seed = qHash(rawValue(item.kind), seed);
    seed = hashCanonical(item.type, seed);
    seed = hashCanonical(item.fingerprint, seed);
    seed = hashCanonical(item.comment, seed);
    // Equality compares instants, whatever time zone a date carries.
    seed = qHashMulti(seed, item.createdAt.isValid(), item.createdAt.isValid() ? item.createdAt.toMSecsSinceEpoch() : 0);
    return qHashMulti(seed, item.isPassphraseProtected);
}

QList<SSHKeyItem> sortedBy(const QList<SSHKeyItem> &items, SSHKeySortOrder order)
{
    SortKeyCache cache;
    return permuted(items, sortedPositions(items, order, cache));
}

std::vector<qsizetype> sortedPositions(const QList<SSHKeyItem> &items, SSHKeySortOrder order, SortKeyCache &cache)
{
    enum Kind { name, created };
    switch (order) {
    case SSHKeySortOrder::nameAscending:
    case SSHKeySortOrder::nameDescending:
        return positionsInOrder(cache.keys(name,
                                           [&] { return rankKeysOf(items, [](const SSHKeyItem &item) { return item.name; }); }),
                                order == SSHKeySortOrder::nameDescending);
    case SSHKeySortOrder::createdAscending:
    case SSHKeySortOrder::createdDescending:
        return positionsInOrder(cache.keys(created,
                                           [&] {
                                               SortKeys keys;
                                               keys.reserve(size_t(items.size()));
                                               // An invalid date comes before every valid one, as QDateTime orders them.
                                               for (const SSHKeyItem &item : items)
                                                   keys.push_back(item.createdAt.isValid()
                                                                      ? item.createdAt.toMSecsSinceEpoch()
                                                                      : std::numeric_limits<qint64>::min());
                                               return keys;
                                           }),
                                order == SSHKeySortOrder::createdDescending);
    }
    Q_UNREACHABLE();
}

} // namespace velmora
