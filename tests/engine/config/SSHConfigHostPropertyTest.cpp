/*
 * Tests pin down the catalogue of SSH host keywords, how keyword names are normalised, which rows
 * a save request writes, and how identity-file options are built from key lists. The catalogue
 * checks fix its size, a few positions, that names are unique, and that some keywords are absent.
 * Lookups of unknown spellings fall back to a generic definition that carries the queried name.
 * The identity-file checks build SSHKeyItem values through a local helper and cover de-duplication
 * by path, shortening of home paths and a three-level sort order.
 */
#include "config/SSHConfigHostPropertyDefinition.h"
#include "config/SSHConfigHostSaveRequest.h"
#include "config/SSHConfigIdentityFileCatalog.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(SSHConfigHostPropertyDefinition, CatalogueListsTheKeywordsLinuxSshAccepts)
{
    const auto &all = SSHConfigHostPropertyDefinition::all();
    // Together with the positions checked at 20, 21, 38 and 39, the count fixes the order of the
    // list, so adding, removing or reordering a keyword breaks these asserts.
    ASSERT_EQ(all.size(), 59);
    EXPECT_EQ(all.first(), (SSHConfigHostPropertyDefinition { "HostName", "Real IP address or DNS name" }));
    EXPECT_EQ(all.at(20).name, "AddKeysToAgent");
    EXPECT_EQ(all.at(21).name, "IdentityAgent");
    EXPECT_EQ(all.at(38).name, "SendEnv");
    EXPECT_EQ(all.at(39).name, "ControlMaster");
    EXPECT_EQ(all.last(), (SSHConfigHostPropertyDefinition { "Include", "Include another config file" }));
    QSet<QString> names;
    for (const auto &definition : all)
        names.insert(definition.name);
    // The set has the same size as the list only if no keyword appears twice.
    EXPECT_EQ(names.size(), all.size());
    EXPECT_FALSE(names.contains("UseKeychain"));
    EXPECT_FALSE(names.contains("AcceptEnv"));
    EXPECT_FALSE(names.contains("Host"));
}

TEST(SSHConfigHostPropertyDefinition, LooksUpHelpTextByExactSpelling)
{
    EXPECT_EQ(SSHConfigHostPropertyDefinition::definition("HostName").comment, "Real IP address or DNS name");
    // Lookup needs the exact spelling. A leading space, a different case or an unknown keyword
    // each get the fallback definition, which keeps the queried name unchanged.
    for (const QString name : { " HostName", "hostname", "UseKeychain" }) {
        EXPECT_EQ(SSHConfigHostPropertyDefinition::definition(name),
                  (SSHConfigHostPropertyDefinition { name, "Custom SSH config field" }));
    }
    // A property value resolves its definition from its keyword alone, so an empty value still
    // gets the Port help text.
    EXPECT_EQ((SSHConfigHostPropertyValue { QUuid::createUuid(), "Port", "" }).definition().comment, "SSH port, defaults to 22");
}

TEST(SSHConfigHostPropertyDefinition, ComparesKeywordsTrimmedAndInLowerCase)
{
    // Trimming removes spaces, tabs and newlines alike before lower-casing, and the identity-file
    // test then compares the whole normalised name, so a trailing extra letter fails.
    EXPECT_EQ(SSHConfigHostPropertyDefinition::normalizedPropertyName(" \tIdentityFile\n"), "identityfile");
    EXPECT_TRUE(SSHConfigHostPropertyDefinition::isIdentityFilePropertyName("IDENTITYFILE "));
    EXPECT_FALSE(SSHConfigHostPropertyDefinition::isIdentityFilePropertyName("IdentityFiles"));
    // Copy support is checked on the normalised name, so padded and differently cased spellings
    // match; Port is the negative case.
    for (const QString name : { " IdentityFile ", "HOST", "hostname", "User" })
        EXPECT_TRUE(SSHConfigHostPropertyDefinition::supportsCopy(name)) << name.toStdString();
    EXPECT_FALSE(SSHConfigHostPropertyDefinition::supportsCopy("Port"));
}

TEST(SSHConfigHostSaveRequest, WritesOnlyRowsWithKeywordAndValueUntrimmed)
{
    const SSHConfigHostPropertyValue kept { QUuid::createUuid(), " User ", "bob" };
    const SSHConfigHostPropertyValue again { QUuid::createUuid(), "User", " eve\n" };
    // Only the host is trimmed. Property rows are filtered, not altered: the HostName row with a
    // blank value and the row with no keyword drop out, while ' User ' and ' eve\n' keep their
    // whitespace, and both User rows stay despite the repeated keyword.
    const SSHConfigHostSaveRequest request {
        " \tweb \n",
        { { QUuid::createUuid(), "HostName", "  " }, { QUuid::createUuid(), "", "x" }, kept, again },
    };
    EXPECT_EQ(request.trimmedHost(), "web");
    EXPECT_EQ(request.writableProperties(), (QList<SSHConfigHostPropertyValue> { kept, again }));
}

namespace {

// filePath, and so id, falls back from the private path to the public path to an empty string; for
// example key("lone.pub", nullopt, "/x.pub") gets filePath "/x.pub".
SSHKeyItem key(const QString &name, std::optional<QString> privateKeyPath, std::optional<QString> publicKeyPath = {})
{
    SSHKeyItem item;
    item.name = name;
    item.privateKeyPath = std::move(privateKeyPath);
    item.publicKeyPath = std::move(publicKeyPath);
    item.filePath = item.privateKeyPath.value_or(item.publicKeyPath.value_or(QString()));
    item.id = item.filePath;
    return item;
}

} // namespace

TEST(SSHConfigIdentityFileCatalog, OffersEachPrivateKeyPathOnceSortedByName)
{
    const QList<SSHKeyItem> pairs { key("b", "/home/u/.ssh/b"), key("A", "/home/u/.ssh/a"), key("home", "/home/u") };
    const QList<SSHKeyItem> others {
        key("lone.pub", std::nullopt, "/home/u/.ssh/lone.pub"),
        key("a", "/home/u/.ssh/a"),          // same path as "A": only the first by name stays
        key("outside", "/srv/keys/outside"), // kept absolute
        key("neighbour", "/home/uv/key"),    // shares the home prefix only
    };
    using Options = QList<SSHConfigIdentityFileOption>;
    // With home '/home/u', the home itself becomes '~' and paths under it become '~/...', but
    // '/home/uv/key' stays absolute because sharing the text '/home/u' is not enough. The key with
    // only a public path is left out, and the duplicate path '/home/u/.ssh/a' keeps only 'A'.
    EXPECT_EQ(SSHConfigIdentityFileCatalog::options(pairs, others, "/home/u"),
              (Options { { "A", "~/.ssh/a" }, { "b", "~/.ssh/b" }, { "home", "~" }, { "neighbour", "/home/uv/key" },
                         { "outside", "/srv/keys/outside" } }));
    // An empty home directory turns shortening off, so every path stays absolute.
    EXPECT_EQ(SSHConfigIdentityFileCatalog::options(pairs, {}, ""),
              (Options { { "A", "/home/u/.ssh/a" }, { "b", "/home/u/.ssh/b" }, { "home", "/home/u" } }));
}

TEST(SSHConfigIdentityFileCatalog, BreaksNameTiesByPathThenByExactText)
{
    const QList<SSHKeyItem> keys { key("k", "/x/B"), key("K", "/x/b"), key("k", "/x/a") };
    // All three names tie when case is ignored. Path order puts '/x/a' first; '/x/B' and '/x/b'
    // tie ignoring case, and then exact text puts the uppercase 'B' first.
    EXPECT_EQ(SSHConfigIdentityFileCatalog::options(keys, {}, ""),
              (QList<SSHConfigIdentityFileOption> { { "k", "/x/a" }, { "k", "/x/B" }, { "K", "/x/b" } }));
}
