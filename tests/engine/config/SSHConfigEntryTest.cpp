/*
 * Tests how SSHConfigEntry reads User and HostName, its fuzzy search, and the orders sortedBy
 * produces. entry() parses a one-block document and expects exactly one entry. hosts() labels each
 * entry as host@line, so the order tests can tell apart two blocks both named "same".
 */
#include "config/SSHConfigParser.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

SSHConfigEntry entry(const QString &text)
{
    const QList<SSHConfigEntry> entries = SSHConfigParser::parseDocument(text, "/c").entries();
    EXPECT_EQ(entries.size(), 1);
    // value(0) yields a default entry when parsing found none, so a failed expectation does not
    // also crash.
    return entries.value(0);
}

QStringList hosts(const QList<SSHConfigEntry> &entries)
{
    QStringList listed;
    for (const SSHConfigEntry &e : entries)
        listed.append(e.lineNumber() > 0 ? e.host() + "@" + QString::number(e.lineNumber()) : e.host());
    return listed;
}

} // namespace

TEST(SSHConfigEntry, ReadsTheFirstUserAndHostNameLinesWhateverTheirCase)
{
    EXPECT_EQ(entry("Host web\n  user alice\n  User bob\n").user(), "alice");
    EXPECT_EQ(entry("Host web\n").user(), std::nullopt);
    // A HostName line with no value falls back to the alias.
    EXPECT_EQ(entry("Host alias\n  HostName\n").hostName(), "alias");
    EXPECT_EQ(entry("Host alias\n  HOSTNAME 10.1.1.1\n  HostName x\n").hostName(), "10.1.1.1");
}

TEST(SSHConfigEntry, SearchTriesHostNameHostIdentityFilesAndTheFirstUser)
{
    const SSHConfigEntry e =
        entry("Host web-01\n  HostName 10.0.0.7\n  IdentityFile ~/.ssh/id_rsa\n  IdentityFile ~/.ssh/id_ed25519\n"
              "  User alice\n  User zed\n");
    struct Case {
        QString query;
        bool matches;
    };
    const Case cases[] = {
        { "", true }, { "wb", true }, { "1007", true }, { "ed25", true }, { "ALI", true },
        { "zed", false }, { "bw", false }, { " ", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SSHConfigEntry::fuzzyMatches(c.query, e), c.matches) << c.query.toStdString();
}

TEST(SSHConfigEntry, SortOrdersAreStableAndOrderNamesAsTheFileSystemDoes)
{
    const QList<SSHConfigEntry> entries =
        SSHConfigParser::parseDocument("Host host10\nHost same\n  HostName b\nHost host9\nHost Host2\nHost same\n  HostName a\n", "/c")
            .entries();
    EXPECT_EQ(hosts(sortedBy(entries, SSHConfigSortOrder::original)),
              (QStringList { "host10@1", "same@2", "host9@4", "Host2@5", "same@6" }));
    // Names compare case-insensitively with numbers in natural order, so host9 precedes host10.
    // Equal names keep file order: same@2 comes before same@6.
    EXPECT_EQ(hosts(sortedBy(entries, SSHConfigSortOrder::hostAscending)),
              (QStringList { "Host2@5", "host9@4", "host10@1", "same@2", "same@6" }));
    EXPECT_EQ(hosts(sortedBy(entries, SSHConfigSortOrder::hostDescending)),
              (QStringList { "same@2", "same@6", "host10@1", "host9@4", "Host2@5" }));
    // Blocks without HostName are placed by their pattern list.
    EXPECT_EQ(hosts(sortedBy(entries, SSHConfigSortOrder::hostNameAscending)),
              (QStringList { "same@6", "same@2", "Host2@5", "host9@4", "host10@1" }));
    EXPECT_EQ(hosts(sortedBy(entries, SSHConfigSortOrder::hostNameDescending)),
              (QStringList { "host10@1", "host9@4", "Host2@5", "same@2", "same@6" }));
}

TEST(SSHConfigEntry, SortOrdersAreBuiltOnlyFromTheirExactRawValues)
{
    QStringList titles;
    for (const SSHConfigSortOrder order : allCases<SSHConfigSortOrder>) {
        // Each order's id must read back as that same order.
        EXPECT_EQ(fromRaw<SSHConfigSortOrder>(id(order)), order);
        titles.append(title(order));
    }
    EXPECT_EQ(titles, (QStringList { "Default", "Host A-Z", "Host Z-A", "HostName A-Z", "HostName Z-A" }));
    // A near spelling of a raw value is refused rather than matched loosely.
    EXPECT_EQ(fromRaw<SSHConfigSortOrder>("HostAscending"), std::nullopt);
}
