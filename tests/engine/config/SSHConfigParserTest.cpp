/*
 * Tests the SSH config parser: how it splits a file into verbatim text and Host-block segments,
 * turns each block into an entry with ids and fields, fingerprints block text, handles a
 * byte-order mark, splits lines and separates keywords from values. Most checks parse a string
 * under a fixed config path and compare the segment layout, then confirm that rendering the
 * snapshot gives the input back unchanged. The directive table also runs each line through the
 * UTF-8 byte path and the trivia test, so the QString parser and the byte parser are held to the
 * same answers.
 */
#include "config/SSHConfigLineRecord.h"
#include "config/SSHConfigLoadError.h"
#include "config/SSHConfigParser.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Entry ids begin with the config path, so a fixed path keeps the expected ids predictable.
const QString configPath = QStringLiteral("/home/me/.ssh/config");

// "T:<text>" and "H:<raw text>" per segment, so a table shows the whole split at a glance.
QStringList layout(const SSHConfigDocumentSnapshot &snapshot)
{
    QStringList described;
    for (const SSHConfigDocumentSegment &segment : snapshot.segments)
        described.append((segment.hostBlock() ? "H:" : "T:") + segment.rawText());
    return described;
}

} // namespace

TEST(SSHConfigParser, SplitsTextIntoVerbatimAndHostSegments)
{
    struct Case {
        const char *name;
        QString input;
        QStringList expected;
    };
    // The cases show where trivia belongs. Blank and comment lines between directives stay inside
    // a block, but those after its last directive go to the following text segment. A Match line
    // ends a block. A bare 'Host' with no value is an ordinary line, so it continues a block or
    // counts as text.
    const Case cases[] = {
        { "empty", "", {} },
        { "no Host line", "User bob\n# c\n\nPort 22", { "T:User bob\n# c\n\nPort 22" } },
        { "globals before the first block", "ForwardAgent no\n\nHost a\n  Port 1\n",
          { "T:ForwardAgent no\n\n", "H:Host a\n  Port 1\n" } },
        { "any letter case opens a block", "host a\nHOST b\n", { "H:host a\n", "H:HOST b\n" } },
        { "indented Host line", "  Host a\n  User x\n", { "H:  Host a\n  User x\n" } },
        { "trivia inside belongs to the block, after it to the next text",
          "Host a\n  User x\n\n  # inside\n  Port 2\n  # after\n\n",
          { "H:Host a\n  User x\n\n  # inside\n  Port 2\n", "T:  # after\n\n" } },
        { "one blank line between blocks", "Host a\n  Port 1\n\nHost b\n  Port 2\n",
          { "H:Host a\n  Port 1\n", "T:\n", "H:Host b\n  Port 2\n" } },
        { "no final line ending", "Host a\n  Port 1", { "H:Host a\n  Port 1" } },
        { "Match closes the block and stays verbatim up to the next Host",
          "Host a\n  Port 1\nMatch user x\n  Port 2\n\nHost b\n",
          { "H:Host a\n  Port 1\n", "T:Match user x\n  Port 2\n\n", "H:Host b\n" } },
        { "Include before the first block is text", "Include other.conf\nHost a\n",
          { "T:Include other.conf\n", "H:Host a\n" } },
        { "Host alone continues a block and is text outside one", "Host\nHost a\nHost\n  Port 1\n",
          { "T:Host\n", "H:Host a\nHost\n  Port 1\n" } },
        { "line endings are kept per line", "Host a\r\n  Port 1\r  User u\nHost b\r\n",
          { "H:Host a\r\n  Port 1\r  User u\n", "H:Host b\r\n" } },
        { "Host with = opens a block", "Host=a\n  Port = 1\n", { "H:Host=a\n  Port = 1\n" } },
    };
    for (const Case &c : cases) {
        const SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(c.input, configPath);
        EXPECT_EQ(layout(snapshot), c.expected) << c.name;
        // Whatever split is chosen, rendering must reproduce the input exactly, including lone CR
        // and CRLF endings and a missing final newline.
        EXPECT_EQ(snapshot.renderedContents(), c.input) << c.name;
    }
}

TEST(SSHConfigParser, FillsEntriesWithTheHostLineFirstAndOneFieldPerDirective)
{
    const QString text = "# top\nHOST a b *.example\n  HostName 10.0.0.1\n  # note\n\tport=22\n  Include other.conf\n"
                         "  ForwardAgent\n  Host\n";
    const QList<SSHConfigEntry> entries = SSHConfigParser::parseDocument(text, configPath).entries();
    ASSERT_EQ(entries.size(), 1);
    const SSHConfigEntry &entry = entries.first();
    // The id joins the config path, the Host line number and the host value with colons.
    EXPECT_EQ(entry.id(), "/home/me/.ssh/config:2:a b *.example");
    EXPECT_EQ(entry.host(), "a b *.example");
    EXPECT_EQ(entry.lineNumber(), 2);
    // Each field holds an id (Host line, directive ordinal and lower-cased keyword), the keyword
    // as written, the value and the lower-cased key; 'port=22' keeps its lower-case spelling as
    // the name.
    const QList<SSHConfigField> expected {
        { "2:host", "Host", "a b *.example", "host" },
        { "2:1:hostname", "HostName", "10.0.0.1", "hostname" },
        { "2:2:port", "port", "22", "port" },
        { "2:3:include", "Include", "other.conf", "include" },
    };
    EXPECT_EQ(entry.fields(), expected);
}

TEST(SSHConfigParser, ConfigPathChangesOnlyTheEntryIds)
{
    const QString text = "Host a\n  Port 1\n";
    const SSHConfigEntry first = SSHConfigParser::parseDocument(text, "/x/config").entries().first();
    const SSHConfigEntry second = SSHConfigParser::parseDocument(text, "/y/config").entries().first();
    EXPECT_EQ(first.id(), "/x/config:1:a");
    EXPECT_EQ(second.id(), "/y/config:1:a");
    // Entries whose ids differ compare unequal even when everything else matches.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.host(), second.host());
    EXPECT_EQ(first.lineNumber(), second.lineNumber());
    EXPECT_EQ(first.fields(), second.fields());
    EXPECT_EQ(first.sourceFingerprint(), second.sourceFingerprint());
}

TEST(SSHConfigParser, FingerprintCoversTheBlockTextButNotTheBlankLinesAfterIt)
{
    const auto fingerprint = [](const QString &text) {
        return SSHConfigParser::parseDocument(text, configPath).entries().first().sourceFingerprint();
    };
    const QString base = fingerprint("Host a\n  Port 1\n  # c\n  User u\n\n");
    // The fingerprint is 64 lower-case hex digits; the many-block test shows it is the SHA-256 of
    // the block text.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(base).hasMatch()) << base.toStdString();
    // Blank lines and comments after the last directive are not part of the block, so they leave
    // the hash unchanged.
    EXPECT_EQ(fingerprint("Host a\n  Port 1\n  # c\n  User u\n\n\n\n"), base);
    EXPECT_EQ(fingerprint("Host a\n  Port 1\n  # c\n  User u\n# trailing\n"), base);
    // A trailing space, different comment text inside the block, a CRLF ending and a missing final
    // newline each change the hashed text.
    for (const QString changed : { "Host a\n  Port 1\n  # c\n  User u \n", "Host a\n  Port 1\n  # d\n  User u\n",
                                   "Host a\r\n  Port 1\n  # c\n  User u\n", "Host a\n  Port 1\n  # c\n  User u" })
        EXPECT_NE(fingerprint(changed), base) << changed.toStdString();
}

TEST(SSHConfigParser, AFileOfManyBlocksGivesEachBlockItsOwnEntryInFileOrder)
{
    const int blocks = 1000;
    QString text = "# many\n";
    for (int i = 0; i < blocks; ++i)
        text += QString("Host h%1\n  Port %1\n# after %1\n\n").arg(i);
    const SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(text, configPath);
    EXPECT_EQ(snapshot.renderedContents(), text);
    const QList<SSHConfigEntry> entries = snapshot.entries();
    ASSERT_EQ(entries.size(), blocks);
    for (int i = 0; i < blocks; ++i) {
        const SSHConfigEntry &entry = entries.at(i);
        const int line = 2 + 4 * i;
        const QString host = QString("h%1").arg(i);
        EXPECT_EQ(entry.id(), QString("%1:%2:%3").arg(configPath).arg(line).arg(host));
        EXPECT_EQ(entry.lineNumber(), line);
        const QList<SSHConfigField> fields { { QString("%1:host").arg(line), "Host", host, "host" },
                                             { QString("%1:1:port").arg(line), "Port", QString::number(i), "port" } };
        EXPECT_EQ(entry.fields(), fields) << i;
        // Only the Host and Port lines are hashed, because the comment and blank line after them
        // go to the next text segment.
        const QByteArray blockText = QString("Host %1\n  Port %2\n").arg(host).arg(i).toUtf8();
        EXPECT_EQ(entry.sourceFingerprint(),
                  QString::fromLatin1(QCryptographicHash::hash(blockText, QCryptographicHash::Sha256).toHex()))
            << i;
    }
}

TEST(SSHConfigParser, KeepsAByteOrderMarkOutsideTheLines)
{
    // A leading U+FEFF is recorded in a flag and kept out of the lines, so the block starts with
    // 'Host'; rendering puts the mark back.
    const QString text = QChar(0xFEFF) + QString("Host a\n  Port 1\n");
    const SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(text, configPath);
    EXPECT_TRUE(snapshot.hasByteOrderMark);
    EXPECT_EQ(layout(snapshot), QStringList { "H:Host a\n  Port 1\n" });
    EXPECT_EQ(snapshot.renderedContents(), text);
    // Re-indenting swaps the directive indent for four spaces but leaves the Host line and the
    // mark untouched.
    EXPECT_EQ(snapshot.renderedContents(true, "    "), QChar(0xFEFF) + QString("Host a\n    Port 1\n"));
}

TEST(SSHConfigParser, AByteOrderMarkInsideTheTextIsPartOfIt)
{
    const QChar mark(0xFEFF);
    // Only the first mark is removed. The second starts the comment line's text, and the marks
    // before 'Port' and inside the value become part of the keyword and the value, because U+FEFF
    // is not skipped as whitespace.
    const QString text = QString(mark) + mark + "# c\nHost a\n  " + mark + "Port 1\n  User " + mark + "me\n";
    const SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(text, configPath);
    EXPECT_TRUE(snapshot.hasByteOrderMark);
    EXPECT_EQ(snapshot.renderedContents(), text);
    EXPECT_EQ(layout(snapshot),
              QStringList({ "T:" + QString(mark) + "# c\n", "H:Host a\n  " + QString(mark) + "Port 1\n  User " + mark + "me\n" }));
    const SSHConfigEntry entry = snapshot.entries().first();
    EXPECT_EQ(entry.fields().at(1).name, QString(mark) + "Port");
    EXPECT_EQ(entry.user(), QString(mark) + "me");
}

TEST(SSHConfigLineRecord, SplitsAtCarriageReturnsAndLineFeedsKeepingEachEnding)
{
    using Lines = QList<SSHConfigLineRecord>;
    // Each record holds a line number, the content and its ending. A lone CR, a lone LF and CR LF
    // each end a line, and the last line may have no ending.
    EXPECT_EQ(SSHConfigLineRecord::split(""), Lines {});
    EXPECT_EQ(SSHConfigLineRecord::split("a\r\rb"), (Lines { { 1, "a", "\r" }, { 2, "", "\r" }, { 3, "b", "" } }));
    EXPECT_EQ(SSHConfigLineRecord::split("a\r\n\nb\n"), (Lines { { 1, "a", "\r\n" }, { 2, "", "\n" }, { 3, "b", "\n" } }));
    // Other line breaks are content: the file's lines are what ssh sees.
    EXPECT_EQ(SSHConfigLineRecord::split(QString("a\u2028b\x0b")), (Lines { { 1, QString("a\u2028b\x0b"), "" } }));
}

TEST(SSHConfigDirective, SeparatesKeywordAndValueAsOpenSSHDoes)
{
    struct Case {
        QString line;
        std::optional<SSHConfigDirective> expected;
    };
    // Leading and trailing whitespace, including Unicode spaces such as U+00A0, U+3000, U+0085 and
    // U+2028, is skipped. A single optional '=' with whitespace around it separates keyword and
    // value, and a second '=' stays in the value. Quotes and a '#' after the value are kept as
    // written. A line with no value or no keyword, a bare Host, or a comment gives nothing.
    const Case cases[] = {
        { "Port 22", SSHConfigDirective { "port", "Port", "22" } },
        { "\t HostName\t\u00a0example.org  ", SSHConfigDirective { "hostname", "HostName", "example.org" } },
        { "Port=22", SSHConfigDirective { "port", "Port", "22" } },
        { "Port = 22", SSHConfigDirective { "port", "Port", "22" } },
        { "Port =22", SSHConfigDirective { "port", "Port", "22" } },
        { "Port= 22", SSHConfigDirective { "port", "Port", "22" } },
        { "Port\t=\t22", SSHConfigDirective { "port", "Port", "22" } },
        { "Port==22", SSHConfigDirective { "port", "Port", "=22" } },
        { "Port = = 22", SSHConfigDirective { "port", "Port", "= 22" } },
        { "IdentityFile '~/.ssh/my key'", SSHConfigDirective { "identityfile", "IdentityFile", "'~/.ssh/my key'" } },
        { "Port 22 # office", SSHConfigDirective { "port", "Port", "22 # office" } },
        { "ForwardAgent", std::nullopt },
        { "Port =", std::nullopt },
        { "Port=", std::nullopt },
        { "=22", std::nullopt },
        { "Host", std::nullopt },
        { "   ", std::nullopt },
        { "  # Port 22", std::nullopt },
        { "\u3000Port\u2003 22\u00a0", SSHConfigDirective { "port", "Port", "22" } },
        { "Port\u0085 22", SSHConfigDirective { "port", "Port", "22" } },
        { "Port\u2028= 22", SSHConfigDirective { "port", "Port", "22" } },
        { "P\u00f6rt\u1680\u00e9t\u00e9", SSHConfigDirective { "p\u00f6rt", "P\u00f6rt", "\u00e9t\u00e9" } },
        { "\u2000\u00a0# Port 22", std::nullopt },
        { "\u205f", std::nullopt },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SSHConfigDirective::fromLine(c.line), c.expected) << c.line.toStdString();
        // A file is parsed from its bytes: they must give the same keyword and value.
        const QByteArray bytes = c.line.toUtf8();
        // The byte views must agree with fromLine on whether a directive exists and on the decoded
        // keyword and value, so the UTF-8 path has to skip the same multi-byte spaces.
        const std::optional<SSHConfigDirective::Utf8Views> views = SSHConfigDirective::viewsOfUtf8Line(bytes);
        ASSERT_EQ(views.has_value(), c.expected.has_value()) << c.line.toStdString();
        if (views) {
            EXPECT_EQ(QString::fromUtf8(views->name), c.expected->name) << c.line.toStdString();
            EXPECT_EQ(QString::fromUtf8(views->value), c.expected->value) << c.line.toStdString();
        }
        EXPECT_EQ(SSHConfigLineRecord::isTrivia(QByteArrayView(bytes)),
                  SSHConfigLineRecord::isBlank(c.line) || SSHConfigLineRecord::isComment(c.line))
            << c.line.toStdString();
    }
}

TEST(SSHConfigLoadError, NamesTheMissingFileByItsHomeRelativePath)
{
    // The message quotes the path exactly as it was passed in, already relative to home.
    EXPECT_EQ(SSHConfigLoadError::fileMissing("~/.ssh/config").description(), "SSH config file does not exist at ~/.ssh/config.");
}
