/*
 * Tests SSHConfigDocument's rewriting of IdentityFile lines when keys are renamed, and its loading
 * and writing from a folder path. renamed() parses text under a fixed config path, applies a
 * rename map and returns the re-rendered snapshot, so each case compares text before and after.
 * The rename tests set HOME to /home/me, so `~` paths resolve to the absolute keys in the map.
 */
#include "QtPrinters.h"
#include "ScopedEnvironment.h"
#include "TempWorkspace.h"
#include "common/FileSystem.h"
#include "common/TextFile.h"
#include "config/SSHConfigDocument.h"
#include "config/SSHConfigLoadError.h"
#include "config/SSHConfigParser.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Used only as the path the parsed document is labelled with.
const QString configPath = QStringLiteral("/home/me/.ssh/config");

// The IdentityFile rewrite of a document holding `text`.
QString renamed(const QString &text, const QMap<QString, QString> &renamedPaths)
{
    SSHConfigDocument document { configPath, "\n", SSHConfigParser::parseDocument(text, configPath) };
    document.renameIdentityFileReferences(renamedPaths);
    return document.snapshot.renderedContents();
}

} // namespace

TEST(SSHConfigDocument, RewritesIdentityFileLinesThatNameARenamedKey)
{
    const test::ScopedEnvironmentVariable home("HOME", "/home/me");
    // The map keys are absolute paths. A line written with `~` still matches, and its rewrite
    // keeps the `~` form, as in the first case.
    const QMap<QString, QString> renames { { "/home/me/.ssh/id_old", "/home/me/.ssh/id_new" } };
    struct Case {
        QString input;
        QString expected;
    };
    // A rewritten line's keyword is normalised to "IdentityFile", as in the lower- and upper-case
    // cases. Lines that are not rewritten keep their spelling.
    const Case cases[] = {
        { "IdentityFile ~/.ssh/id_old\n", "IdentityFile ~/.ssh/id_new\n" },
        { "IdentityFile /home/me/.ssh/id_old # work\n", "IdentityFile /home/me/.ssh/id_new # work\n" },
        { "Host a\n  identityfile \"/home/me/.ssh/id_old\"\n", "Host a\n  IdentityFile \"/home/me/.ssh/id_new\"\n" },
        { "Host a\n\tIDENTITYFILE\t'~/.ssh/id_old'  # x\n", "Host a\n\tIdentityFile\t'~/.ssh/id_new'  # x\n" },
        { "Match host x\n  IdentityFile ~/.ssh/id_old\n", "Match host x\n  IdentityFile ~/.ssh/id_new\n" },
        // ssh reads "=" as a separator too.
        { "IdentityFile=~/.ssh/id_old\n", "IdentityFile=~/.ssh/id_new\n" },
        { "IdentityFile = ~/.ssh/id_old\n", "IdentityFile = ~/.ssh/id_new\n" },
        // Only exact values of the keyword itself.
        { "IdentityFile ~/.ssh/id_old.pub2\n", "IdentityFile ~/.ssh/id_old.pub2\n" },
        { "#IdentityFile ~/.ssh/id_old\n", "#IdentityFile ~/.ssh/id_old\n" },
        { "IdentityFileX ~/.ssh/id_old\n", "IdentityFileX ~/.ssh/id_old\n" },
        { "IdentityFile '~/.ssh/id_old\n", "IdentityFile '~/.ssh/id_old\n" },
        { "IdentityFile ~/.SSH/id_old\n", "IdentityFile ~/.SSH/id_old\n" },
        // Line endings stay per line; ssh ends lines at LF only, so a CR-only file is one line.
        { "Host a\r\n  IdentityFile ~/.ssh/id_old\r\n  User x\r\n",
          "Host a\r\n  IdentityFile ~/.ssh/id_new\r\n  User x\r\n" },
        { "IdentityFile ~/.ssh/id_old\rHost a\r  IdentityFile ~/.ssh/id_old\r",
          "IdentityFile ~/.ssh/id_new\rHost a\r  IdentityFile ~/.ssh/id_old\r" },
        { QString(QChar(0xFEFF)) + "IdentityFile ~/.ssh/id_old\n", QString(QChar(0xFEFF)) + "IdentityFile ~/.ssh/id_new\n" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(renamed(c.input, renames), c.expected) << c.input.toStdString();
}

TEST(SSHConfigDocument, QuotesANewKeyPathThatWouldNotBeOneValue)
{
    const test::ScopedEnvironmentVariable home("HOME", "/home/me");
    struct Case {
        QString newPath;
        QString line;
        QString expected;
    };
    // The new path is quoted only when needed. A space or a '#' gets double quotes so the value
    // stays one word and is not cut at a comment. A path containing double quotes gets single
    // quotes. The home prefix is written as `~` in every case.
    const Case cases[] = {
        { "/home/me/.ssh/work key", "IdentityFile ~/.ssh/id_old\n", "IdentityFile \"~/.ssh/work key\"\n" },
        { "/home/me/.ssh/a#b", "IdentityFile ~/.ssh/id_old # c\n", "IdentityFile \"~/.ssh/a#b\" # c\n" },
        { "/home/me/.ssh/say \"hi\"", "IdentityFile \"~/.ssh/id_old\"\n", "IdentityFile '~/.ssh/say \"hi\"'\n" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(renamed(c.line, { { "/home/me/.ssh/id_old", c.newPath } }), c.expected) << c.newPath.toStdString();
}

TEST(SSHConfigDocument, ARenameThatMatchesNothingLeavesTheSnapshotAsItWas)
{
    const QString text = "Host a\n\tIdentityFile ~/.ssh/other\n";
    // Both a rename of an unreferenced key and an empty map must return the text unchanged.
    EXPECT_EQ(renamed(text, { { "/x/id_old", "/x/id_new" } }), text);
    EXPECT_EQ(renamed(text, {}), text);
}

TEST(SSHConfigDocument, LoadsFromTheNormalisedFolderAndNamesAMissingFileTheHomeWay)
{
    const test::TempWorkspace home;
    const test::ScopedEnvironmentVariable override("HOME", QFile::encodeName(home.path()));
    const FileSystem files;
    QDir(home.path()).mkdir(".ssh");

    try {
        (void)SSHConfigDocument::load(files, "~/.ssh/");
        FAIL() << "loaded a missing config";
    } catch (const SSHConfigLoadError &error) {
        // The error names the missing file in its home-relative form.
        EXPECT_EQ(error.description(), "SSH config file does not exist at ~/.ssh/config.");
    }
    EXPECT_FALSE(SSHConfigDocument::loadIfPresent(files, "~/.ssh").has_value());

    // A CRLF file is loaded so the document's line ending is detected as "\r\n".
    home.write(".ssh/config", "Host a\r\n  Port 22\r\n");
    const SSHConfigDocument document = SSHConfigDocument::load(files, "~/.ssh/");
    EXPECT_EQ(document.configPath, home.filePath(".ssh/config"));
    EXPECT_EQ(document.lineEnding, "\r\n");
    ASSERT_EQ(document.entries().size(), 1);
    EXPECT_TRUE(document.entries().first().id().startsWith(home.filePath(".ssh/config") + ":1:"));

    // Writing with four-space indentation re-indents "  Port 22" and keeps the file's CRLF
    // endings.
    document.write(files, SSHConfigHostPropertyIndentation::fourSpaces, 0);
    EXPECT_EQ(home.read(".ssh/config"), "Host a\r\n    Port 22\r\n");
}
