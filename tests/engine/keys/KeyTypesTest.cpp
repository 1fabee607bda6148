/*
 * Checks the SSH key value types: how key lists sort, the default names for rename and duplicate,
 * which replacement names are accepted, equality and hashing, and the raw strings, titles and
 * ssh-keygen parameters of the enumerations. Each test builds keys with item(), which varies only
 * the name, kind and creation time. Results are compared through ids(), so an order check reads as
 * a list of ids. The tests share no state.
 */
#include "keys/KeyTypes.h"

#include "QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Derives every path from the name, so id, filePath and one of the two key paths are all
// "/keys/<name>". A publicKey fills publicKeyPath and any other kind fills privateKeyPath. Type,
// fingerprint and comment are fixed, so two items built from equal names differ only where a test
// changes them.
SSHKeyItem item(const QString &name, SSHKeyKind kind = SSHKeyKind::privateKey,
                const QDateTime &createdAt = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()))
{
    const QString path = QStringLiteral("/keys/") + name;
    SSHKeyItem key;
    key.id = path;
    key.name = name;
    key.filePath = path;
    key.kind = kind;
    if (kind == SSHKeyKind::publicKey)
        key.publicKeyPath = path;
    else
        key.privateKeyPath = path;
    key.type = QStringLiteral("ED25519");
    key.fingerprint = QStringLiteral("SHA256:abc");
    key.comment = QStringLiteral("me@host");
    key.createdAt = createdAt;
    return key;
}

// Reduces a list to its ids in order, which turns a sort check into a comparison of string lists
// with readable failure output.
QStringList ids(const QList<SSHKeyItem> &items)
{
    QStringList result;
    for (const SSHKeyItem &key : items)
        result << key.id;
    return result;
}

} // namespace

// Ascending puts "key9" before "Key10", so the order ignores case and compares digits as numbers.
// The two "same" keys tie, and both directions keep firstSame ahead of the one renamed "second".
// Descending reverses the distinct names but not the input order of equal ones.
TEST(KeyTypes, NameSortIsFinderOrderAndStable)
{
    SSHKeyItem firstSame = item("same");
    SSHKeyItem secondSame = item("same");
    secondSame.id = "second";
    const QList<SSHKeyItem> input { firstSame, item("Key10"), item("key9"), secondSame };

    EXPECT_EQ(ids(sortedBy(input, SSHKeySortOrder::nameAscending)),
              (QStringList { "/keys/key9", "/keys/Key10", "/keys/same", "second" }));
    EXPECT_EQ(ids(sortedBy(input, SSHKeySortOrder::nameDescending)),
              (QStringList { "/keys/same", "second", "/keys/Key10", "/keys/key9" }));
}

// a and c share the late date, and b and d the early one. Ascending gives b, d, a, c and
// descending gives a, c, b, d, so within each tie the input order survives in both directions.
TEST(KeyTypes, DateSortKeepsTheInputOrderOfEqualDates)
{
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1000, QTimeZone::utc());
    const QDateTime late = QDateTime::fromSecsSinceEpoch(2000, QTimeZone::utc());
    const QList<SSHKeyItem> input { item("a", SSHKeyKind::privateKey, late), item("b", SSHKeyKind::privateKey, early),
                                    item("c", SSHKeyKind::privateKey, late), item("d", SSHKeyKind::privateKey, early) };

    EXPECT_EQ(ids(sortedBy(input, SSHKeySortOrder::createdAscending)),
              (QStringList { "/keys/b", "/keys/d", "/keys/a", "/keys/c" }));
    EXPECT_EQ(ids(sortedBy(input, SSHKeySortOrder::createdDescending)),
              (QStringList { "/keys/a", "/keys/c", "/keys/b", "/keys/d" }));
}

TEST(KeyTypes, DefaultNamesDropOnlyALonePublicKeysExactSuffix)
{
    struct Case {
        QString name;
        SSHKeyKind kind;
        QString renameName;
        QString duplicateName;
    };
    // Only the first row loses its suffix: "backup.pub" is a private key, and "id_rsa.PUB" differs
    // in case. In every row the duplicate name is the rename name followed by "-copy".
    const Case cases[] = {
        { "id_rsa.pub", SSHKeyKind::publicKey, "id_rsa", "id_rsa-copy" },
        { "backup.pub", SSHKeyKind::privateKey, "backup.pub", "backup.pub-copy" },
        { "id_rsa.PUB", SSHKeyKind::publicKey, "id_rsa.PUB", "id_rsa.PUB-copy" },
        { "id_ed25519", SSHKeyKind::completePair, "id_ed25519", "id_ed25519-copy" },
    };
    for (const Case &c : cases) {
        const SSHKeyItem key = item(c.name, c.kind);
        EXPECT_EQ(key.defaultRenameName(), c.renameName) << c.name.toStdString();
        EXPECT_EQ(key.defaultDuplicateName(), c.duplicateName) << c.name.toStdString();
    }
}

TEST(KeyTypes, ReplacementNameMustBeANewPlainFileName)
{
    const SSHKeyItem key = item("id_rsa.pub", SSHKeyKind::publicKey);
    struct Case {
        QString proposed;
        bool allowed;
    };
    // The first two rows trim to "id_rsa": one with ordinary spaces, one with a Unicode line
    // separator and a next-line character. Both are refused, yet " work " passes, so surrounding
    // blanks alone do not refuse a name. Slash, colon, ".", "..", blank and empty names are
    // refused, while "..." and ".hidden" are allowed.
    const Case cases[] = {
        { "  id_rsa ", false },
        { QString::fromUtf8("\u2028id_rsa\u0085"), false },
        { "id_rsa.pub", true },
        { "a/b", false },
        { "a:b", false },
        { ".", false },
        { "..", false },
        { " \t ", false },
        { "", false },
        { "...", true },
        { ".hidden", true },
        { " work ", true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(key.canUseReplacementName(c.proposed), c.allowed) << c.proposed.toStdString();

    // The key is named with a precomposed é. The same name spelled with e plus a combining accent
    // is refused, so the names are compared under canonical equivalence.
    const SSHKeyItem accented = item(QString::fromUtf8("cl\u00e9"));
    EXPECT_FALSE(accented.canUseReplacementName(QString::fromUtf8("cle\u0301")));
}

TEST(KeyTypes, EqualItemsUnderCanonicalEquivalenceHashAlike)
{
    SSHKeyItem composed = item(QString::fromUtf8("cl\u00e9"));
    SSHKeyItem decomposed = item(QString::fromUtf8("cle\u0301"));
    // Moves the same instant into a zone one hour ahead, so equality compares moments rather than
    // the zone a time is shown in.
    decomposed.createdAt = composed.createdAt.toTimeZone(QTimeZone(3600));
    EXPECT_EQ(composed, decomposed);
    // Equal items must hash alike for a given seed; 7 is simply the seed passed to both calls.
    EXPECT_EQ(qHash(composed, 7), qHash(decomposed, 7));

    SSHKeyItem withPublicKey = composed;
    withPublicKey.publicKeyPath = QString();
    EXPECT_NE(composed, withPublicKey);
    // Passphrase protection and a one millisecond difference in creation time each break equality.
    SSHKeyItem protectedKey = composed;
    protectedKey.isPassphraseProtected = true;
    EXPECT_NE(composed, protectedKey);
    SSHKeyItem later = composed;
    later.createdAt = composed.createdAt.addMSecs(1);
    EXPECT_NE(composed, later);
}

TEST(KeyTypes, EnumerationsAcceptOnlyTheirCaseNames)
{
    // Every case must survive the round trip through its raw string; the sort order goes through
    // id() rather than rawValue().
    for (const SSHKeyKind kind : allCases<SSHKeyKind>)
        EXPECT_EQ(fromRaw<SSHKeyKind>(rawValue(kind)), kind);
    for (const SSHKeyListKind kind : allCases<SSHKeyListKind>)
        EXPECT_EQ(fromRaw<SSHKeyListKind>(rawValue(kind)), kind);
    for (const SSHKeySortOrder order : allCases<SSHKeySortOrder>)
        EXPECT_EQ(fromRaw<SSHKeySortOrder>(id(order)), order);
    for (const SSHKeyGenerationType type : allCases<SSHKeyGenerationType>)
        EXPECT_EQ(fromRaw<SSHKeyGenerationType>(rawValue(type)), type);

    // Near misses are refused: a shortened name, a capitalized one, and display titles such as
    // "Name A-Z" or "ED25519" are not raw values.
    EXPECT_EQ(fromRaw<SSHKeyKind>("pair"), std::nullopt);
    EXPECT_EQ(fromRaw<SSHKeyListKind>("CompletePairs"), std::nullopt);
    EXPECT_EQ(fromRaw<SSHKeySortOrder>("Name A-Z"), std::nullopt);
    EXPECT_EQ(fromRaw<SSHKeyGenerationType>("ED25519"), std::nullopt);
    EXPECT_EQ(rawValue(SSHKeyListKind::otherKeys), "otherKeys");
    EXPECT_EQ(rawValue(SSHKeySortOrder::createdDescending), "createdDescending");
}

TEST(KeyTypes, SortOrdersAndGenerationTypesOfferTheirTexts)
{
    QStringList sortTitles;
    for (const SSHKeySortOrder order : allCases<SSHKeySortOrder>)
        sortTitles << title(order);
    // Titles come out in allCases order: the name orders first, then the creation-date orders.
    EXPECT_EQ(sortTitles, (QStringList { "Name A-Z", "Name Z-A", "Created Oldest First", "Created Newest First" }));

    struct Case {
        SSHKeyGenerationType type;
        QString title;
        QString sshKeygenType;
        std::optional<int> bits;
        QString fileName;
    };
    // ED25519 has no bit count, so bitCount gives nullopt. RSA and ECDSA give 4096 and 256,
    // matching their titles.
    const Case cases[] = {
        { SSHKeyGenerationType::ed25519, "ED25519", "ed25519", std::nullopt, "id_ed25519" },
        { SSHKeyGenerationType::rsa, "RSA 4096", "rsa", 4096, "id_rsa" },
        { SSHKeyGenerationType::ecdsa, "ECDSA P-256", "ecdsa", 256, "id_ecdsa" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(title(c.type), c.title);
        EXPECT_EQ(sshKeygenType(c.type), c.sshKeygenType);
        EXPECT_EQ(bitCount(c.type), c.bits);
        EXPECT_EQ(defaultFileName(c.type), c.fileName);
    }
}
