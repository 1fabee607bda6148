#pragma once

#include "common/Enumeration.h"
#include "common/SortKeys.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// What a key item consists of.
enum class SSHKeyKind { completePair, privateKey, publicKey };

template<>
inline constexpr auto allCases<SSHKeyKind> =
    std::array { SSHKeyKind::completePair, SSHKeyKind::privateKey, SSHKeyKind::publicKey };

[[nodiscard]] QString rawValue(SSHKeyKind kind);

// The two key lists of the Keys tab.
enum class SSHKeyListKind { completePairs, otherKeys };

template<>
inline constexpr auto allCases<SSHKeyListKind> = std::array { SSHKeyListKind::completePairs, SSHKeyListKind::otherKeys };

[[nodiscard]] QString rawValue(SSHKeyListKind kind);

enum class SSHKeySortOrder { nameAscending, nameDescending, createdAscending, createdDescending };

template<>
inline constexpr auto allCases<SSHKeySortOrder> =
    std::array { SSHKeySortOrder::nameAscending, SSHKeySortOrder::nameDescending, SSHKeySortOrder::createdAscending,
                 SSHKeySortOrder::createdDescending };

[[nodiscard]] QString rawValue(SSHKeySortOrder order);
[[nodiscard]] QString title(SSHKeySortOrder order);

static_assert(SortOrderOption<SSHKeySortOrder>);

// The key types offered for generation.
enum class SSHKeyGenerationType { ed25519, rsa, ecdsa };

template<>
inline constexpr auto allCases<SSHKeyGenerationType> =
    std::array { SSHKeyGenerationType::ed25519, SSHKeyGenerationType::rsa, SSHKeyGenerationType::ecdsa };

[[nodiscard]] QString rawValue(SSHKeyGenerationType type);
[[nodiscard]] QString title(SSHKeyGenerationType type);
// The value after "-t".
[[nodiscard]] QString sshKeygenType(SSHKeyGenerationType type);
// The value after "-b"; ssh-keygen's own default when absent.
[[nodiscard]] std::optional<int> bitCount(SSHKeyGenerationType type);
[[nodiscard]] QString defaultFileName(SSHKeyGenerationType type);

struct SSHKeyGenerationRequest {
    QString fileName;
    SSHKeyGenerationType keyType = SSHKeyGenerationType::ed25519;
    QString comment;
    std::optional<QString> passphrase; // absent: no passphrase

    friend bool operator==(const SSHKeyGenerationRequest &, const SSHKeyGenerationRequest &) = default;
};

// One key of the workspace as the Keys tab shows it. Texts compare under canonical equivalence.
struct SSHKeyItem {
    QString id; // always filePath
    QString name;
    std::optional<QString> publicKeyPath;
    std::optional<QString> privateKeyPath;
    QString filePath; // the private key of a pair, else the item's only file
    SSHKeyKind kind = SSHKeyKind::privateKey;
    QString type;
    QString fingerprint;
    QString comment;
    QDateTime createdAt; // UTC
    bool isPassphraseProtected = false;

    // The name the rename sheet starts from: a lone public key without its ".pub".
    [[nodiscard]] QString defaultRenameName() const;
    [[nodiscard]] QString defaultDuplicateName() const;
    // Whether a rename or duplicate sheet may submit the proposed name.
    [[nodiscard]] bool canUseReplacementName(const QString &proposedName) const;

    friend bool operator==(const SSHKeyItem &a, const SSHKeyItem &b);
};

[[nodiscard]] size_t qHash(const SSHKeyItem &item, size_t seed = 0);

// A stable sort: items that compare alike keep their input order.
[[nodiscard]] QList<SSHKeyItem> sortedBy(const QList<SSHKeyItem> &items, SSHKeySortOrder order);
// The positions of the items in sortedBy's order. The keys are taken from `cache`, which belongs to
// these items, or made and kept there.
[[nodiscard]] std::vector<qsizetype> sortedPositions(const QList<SSHKeyItem> &items, SSHKeySortOrder order,
                                                     SortKeyCache &cache);

} // namespace velmora
