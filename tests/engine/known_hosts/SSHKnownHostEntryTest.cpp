/*
 * Tests turning known_hosts text into SSHKnownHostEntry values with SSHKnownHostsStorage::parse,
 * and the helpers built on those entries: display names, fingerprints checked against ssh-keygen,
 * fuzzy search, sortedBy, and the sort order's titles and raw ids. Most tests read one shared
 * fixture file from the test data folder. The sort tests also build entries directly with
 * entryWith, whose ids have a simpler form than parsed ones.
 */
#include "QtPrinters.h"
#include "TempWorkspace.h"
#include "common/TextRules.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QString fixture()
{
    // The whole file is read as UTF-8; if it cannot be opened a failure is recorded and an empty
    // string comes back, so the test goes on with no entries.
    QFile file(QStringLiteral(VELMORA_TEST_DATA_DIR "/known_hosts"));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture";
    return QString::fromUtf8(file.readAll());
}

// The same base64 key body is reused for every generated line, so only the host and type fields
// differ.
const QString ed25519Key = QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAIMF+73uF0jWFMq6oKFujSQGlAFoWJyurX79rUQGvj5BO");

// Only line number, hosts, display type and id are filled; for example entryWith(4, "same", "RSA")
// has id "4:same".
SSHKnownHostEntry entryWith(qint64 lineNumber, const QString &hosts, const QString &displayKeyType = "ED25519")
{
    SSHKnownHostEntry::Fields entry;
    entry.lineNumber = lineNumber;
    entry.hosts = hosts;
    entry.displayKeyType = displayKeyType;
    entry.id = QString::number(lineNumber) + ":" + hosts;
    return SSHKnownHostEntry(entry);
}

// Keeps list order, so comparing the result checks an ordering.
QStringList idsOf(const QList<SSHKnownHostEntry> &entries)
{
    QStringList ids;
    for (const SSHKnownHostEntry &entry : entries)
        ids << entry.id();
    return ids;
}

} // namespace

TEST(SSHKnownHostEntry, ReadsEveryKindOfLineOfAKnownHostsFile)
{
    struct Expected {
        qint64 lineNumber;
        std::optional<QString> marker;
        QString hosts;
        QString keyType;
        QString displayKeyType;
        std::optional<QString> comment;
    };
    // Line numbers are 1-based positions in the fixture; lines not listed here produce no entry.
    const Expected expected[] = {
        { 3, std::nullopt, "git.example,192.0.2.10", "ssh-ed25519", "ED25519", std::nullopt },
        { 4, std::nullopt, "[git.example]:2222", "ecdsa-sha2-nistp256", "ECDSA", std::nullopt },
        { 5, std::nullopt, "*.internal.example", "ssh-rsa", "RSA", "deploy key 2024" },
        { 6, "@cert-authority", "*.example", "ssh-ed25519", "ED25519", "CA key" },
        { 7, "@revoked", "old.example", "ssh-ed25519", "ED25519", std::nullopt },
        { 8, std::nullopt, "|1|JfKTdBh7rNbXkVAQCRp4OQoPfmI=|USECr3SWf1JUPsms5AqfD5QfxkM=", "ssh-ed25519", "ED25519",
          std::nullopt },
        { 10, std::nullopt, "indented.example", "ssh-ed25519", "ED25519", std::nullopt },
    };
    const QList<SSHKnownHostEntry> entries = SSHKnownHostsStorage::parse(fixture());
    // The sizes must match exactly, so an entry for any other line also fails.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const SSHKnownHostEntry &entry = entries.at(i);
        const Expected &want = expected[i];
        EXPECT_EQ(entry.lineNumber(), want.lineNumber);
        EXPECT_EQ(entry.marker(), want.marker) << want.lineNumber;
        EXPECT_EQ(entry.hosts(), want.hosts);
        EXPECT_EQ(entry.keyType(), want.keyType);
        EXPECT_EQ(entry.displayKeyType(), want.displayKeyType);
        EXPECT_EQ(entry.comment(), want.comment) << want.lineNumber;
        // Parsed ids join line number, fingerprint and hosts with colons.
        EXPECT_EQ(entry.id(), QString::number(want.lineNumber) + ":" + entry.fingerprint() + ":" + want.hosts);
    }
    EXPECT_EQ(entries.at(6).rawLine(), "   indented.example   ssh-ed25519   " + entries.at(6).publicKeyBase64() + "   ");
    EXPECT_TRUE(entries.at(5).isHashed());
    EXPECT_EQ(entries.at(5).displayHost(), "Hashed Host (Line 8)");
    EXPECT_EQ(entries.at(0).displayHost(), "git.example,192.0.2.10");
}

TEST(SSHKnownHostEntry, FingerprintsAreThoseSshKeygenShows)
{
    const test::TempWorkspace workspace;
    for (const SSHKnownHostEntry &entry : SSHKnownHostsStorage::parse(fixture())) {
        // Every entry overwrites the same key.pub, so each comparison uses only that entry's type
        // and key.
        const QString path = workspace.write("key.pub", (entry.keyType() + " " + entry.publicKeyBase64() + "\n").toUtf8());
        EXPECT_EQ(entry.fingerprint(), test::sshKeygenFingerprint(path)) << entry.lineNumber();
    }
}

TEST(SSHKnownHostEntry, NumbersLinesTheSameWhateverTheLineEndings)
{
    const QString text = fixture();
    const QList<SSHKnownHostEntry> lf = SSHKnownHostsStorage::parse(text);
    for (const QString &ending : { QStringLiteral("\r\n"), QStringLiteral("\r") }) {
        // Turning every LF into CR LF, or into a lone CR, must yield equal entries, line numbers
        // included.
        const QList<SSHKnownHostEntry> other = SSHKnownHostsStorage::parse(QString(text).replace("\n", ending));
        EXPECT_EQ(other, lf);
    }
    EXPECT_EQ(SSHKnownHostsStorage::parse(""), QList<SSHKnownHostEntry>());
    // Text with only comments and blank lines yields no entries, the same as empty text.
    EXPECT_EQ(SSHKnownHostsStorage::parse("# only\n\n#comments\n"), QList<SSHKnownHostEntry>());
}

TEST(SSHKnownHostEntry, NamesKeyTypesShortly)
{
    struct Case {
        const char *keyType;
        const char *displayKeyType;
    };
    const Case cases[] = {
        { "ssh-ed25519", "ED25519" },
        { "rsa-sha2-512", "RSA" },
        { "ecdsa-sha2-nistp521", "ECDSA" },
        { "sk-ssh-ed25519@openssh.com", "SK-ED25519" },
        { "sk-ecdsa-sha2-nistp256@openssh.com", "SK-ECDSA" },
        { "ssh-ed25519-cert-v01@openssh.com", "ssh-ed25519-cert-v01@openssh.com" },
        { "ssh-dss", "ssh-dss" },
    };
    for (const Case &c : cases) {
        // Each case is a one-line file with host "h"; known families get short names, while
        // certificate and DSA types are shown exactly as written.
        const auto entries = SSHKnownHostsStorage::parse(QString("h %1 %2\n").arg(c.keyType, ed25519Key));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().displayKeyType(), c.displayKeyType);
    }
}

TEST(SSHKnownHostEntry, SearchesNamesTypesFingerprintAndCommentIgnoringCase)
{
    const QList<SSHKnownHostEntry> entries = SSHKnownHostsStorage::parse(fixture());
    // Returns the display hosts of matching entries in file order.
    const auto matching = [&](const QString &query) {
        QStringList hosts;
        for (const SSHKnownHostEntry &entry : entries) {
            if (SSHKnownHostEntry::fuzzyMatches(query, entry))
                hosts << entry.displayHost();
        }
        return hosts;
    };
    // A query of only spaces matches every entry.
    EXPECT_EQ(matching("  ").size(), entries.size());
    // The query is trimmed and compared without case, and it can match the hashed entry's display
    // name.
    EXPECT_EQ(matching(" HASHED "), QStringList { "Hashed Host (Line 8)" });
    EXPECT_EQ(matching("line 8"), QStringList { "Hashed Host (Line 8)" });
    EXPECT_EQ(matching("Deploy Key"), QStringList { "*.internal.example" });
    EXPECT_EQ(matching("ecdsa"), QStringList { "[git.example]:2222" });
    // Twelve characters from inside entry 2's fingerprint, in lower case, must match that entry
    // alone.
    EXPECT_EQ(matching(entries.at(2).fingerprint().mid(10, 12).toLower()), QStringList { "*.internal.example" });
    // Markers, keys and line numbers of unhashed entries are not searched.
    EXPECT_TRUE(matching("revoked").isEmpty());
    // The tail of the base64 key body must match nothing.
    EXPECT_TRUE(matching(entries.at(2).publicKeyBase64().right(12)).isEmpty());
}

TEST(SSHKnownHostEntry, SortsStablyWithTiesInLineOrder)
{
    const QList<SSHKnownHostEntry> entries {
        entryWith(1, "host10", "RSA"), entryWith(2, "same"), entryWith(3, "host9", "ECDSA"),
        entryWith(4, "same", "RSA"), entryWith(5, "|1|x|y"),
    };
    // Hashed hosts sort first, digit runs compare by value so host9 precedes host10, and the two
    // "same" entries keep line order.
    EXPECT_EQ(idsOf(sortedBy(entries, SSHKnownHostSortOrder::hostAscending)),
              (QStringList { "5:|1|x|y", "3:host9", "1:host10", "2:same", "4:same" }));
    EXPECT_EQ(idsOf(sortedBy(entries, SSHKnownHostSortOrder::hostDescending)),
              (QStringList { "2:same", "4:same", "1:host10", "3:host9", "5:|1|x|y" }));
    // Display key types sort ECDSA, ED25519, RSA, with equal types in line order.
    EXPECT_EQ(idsOf(sortedBy(entries, SSHKnownHostSortOrder::keyTypeAscending)),
              (QStringList { "3:host9", "2:same", "5:|1|x|y", "1:host10", "4:same" }));
    QList<SSHKnownHostEntry> shuffled { entries.at(3), entries.at(0), entries.at(4), entries.at(2), entries.at(1) };
    // The original order restores line order from a shuffled list.
    EXPECT_EQ(sortedBy(shuffled, SSHKnownHostSortOrder::original), entries);
}

TEST(SSHKnownHostEntry, SortsAsComparingTheNamesAtEachStepWould)
{
    // Mixed case, digit runs, hashed hosts (whose names end in their line numbers), names repeated
    // for each key type, and names equal but for case.
    const QStringList hosts { "Host10", "host9", "HOST9", "host9", "|1|a|b", "[host9]:2222", "alpha", "Alpha",
                              "host10", "|1|c|d", "h\u00e9", "he", "host09", "host9", "zeta", "|1|e|f" };
    const QStringList keyTypes { "ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256", "sk-ssh-ed25519@openssh.com",
                                 "ssh-dss" };
    QString file = "# mixed\n";
    for (qsizetype i = 0; i < hosts.size(); ++i)
        file += hosts.at(i) + " " + keyTypes.at(i % keyTypes.size()) + " " + ed25519Key + "\n";
    QList<SSHKnownHostEntry> entries = SSHKnownHostsStorage::parse(file);
    ASSERT_EQ(entries.size(), hosts.size());
    // Reversing makes the input order differ from line order, so a stable sort that merely kept
    // the input order for ties would fail.
    std::reverse(entries.begin(), entries.end());

    // Reference ordering: a stable sort on localizedStandardCompare of the display name or display
    // type, with ties broken by ascending line number even when descending.
    const auto compared = [&](SSHKnownHostSortOrder order) {
        QList<SSHKnownHostEntry> sorted = entries;
        const auto name = [&](const SSHKnownHostEntry &entry) {
            return order == SSHKnownHostSortOrder::keyTypeAscending ? entry.displayKeyType() : entry.displayHost();
        };
        std::stable_sort(sorted.begin(), sorted.end(), [&](const SSHKnownHostEntry &a, const SSHKnownHostEntry &b) {
            const int comparison = text::localizedStandardCompare(name(a), name(b));
            if (comparison != 0)
                return order == SSHKnownHostSortOrder::hostDescending ? comparison > 0 : comparison < 0;
            return a.lineNumber() < b.lineNumber();
        });
        return idsOf(sorted);
    };
    for (const SSHKnownHostSortOrder order : { SSHKnownHostSortOrder::hostAscending, SSHKnownHostSortOrder::hostDescending,
                                               SSHKnownHostSortOrder::keyTypeAscending })
        EXPECT_EQ(idsOf(sortedBy(entries, order)), compared(order)) << rawValue(order).toStdString();
}

TEST(SSHKnownHostEntry, SortOrdersOfferTheirTitlesInDeclarationOrder)
{
    QStringList titles;
    // Titles must follow the order allCases gives, and each id must map back to its case through
    // fromRaw.
    for (const SSHKnownHostSortOrder order : allCases<SSHKnownHostSortOrder>) {
        titles << title(order);
        EXPECT_EQ(fromRaw<SSHKnownHostSortOrder>(id(order)), order);
    }
    EXPECT_EQ(titles, (QStringList { "Line Order", "Host A-Z", "Host Z-A", "Key Type" }));
    // A string that is not one of the raw ids gives no case.
    EXPECT_EQ(fromRaw<SSHKnownHostSortOrder>("HostAscending"), std::nullopt);
}
