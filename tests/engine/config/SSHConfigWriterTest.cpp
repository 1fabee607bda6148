/*
 * Tests the in-memory side of config editing on parsed snapshots. It covers reindenting the
 * directive lines of Host blocks, rendering and checking a save request as one block, appending,
 * replacing and removing blocks, and creating an empty config file. Each change returns a new
 * snapshot and leaves its source as it was. Replacing and removing find the old block by its exact
 * text and use the line number only to tell identical blocks apart, so an entry from an older
 * parse is refused with hostBlockNotFound. The helpers parse with a fixed path, find the nth entry
 * with a given host, and render requests with two-space indentation.
 */
#include "ErrorOf.h"
#include "TempWorkspace.h"
#include "config/SSHConfigParser.h"
#include "config/SSHConfigWriter.h"
#include "common/TextRules.h"
#include "common/FileSystem.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Entry ids start with this path, for example configPath + ":1:n" in the append test.
const QString configPath = QStringLiteral("/home/me/.ssh/config");

SSHConfigDocumentSnapshot parsed(const QString &text) { return SSHConfigParser::parseDocument(text, configPath); }

SSHConfigEntry entryNamed(const SSHConfigDocumentSnapshot &snapshot, const QString &host, int occurrence = 0)
{
    for (const SSHConfigEntry &entry : snapshot.entries()) {
        // The post-decrement compares the old count, and a host that does not match never reaches
        // it. With occurrence 1, the first "a" compares 1 and sets 0, and the second "a" compares
        // 0 and is returned.
        if (entry.host() == host && occurrence-- == 0)
            return entry;
    }
    ADD_FAILURE() << "no Host " << host.toStdString();
    return {};
}

SSHConfigHostSaveRequest request(const QString &host, const QList<QPair<QString, QString>> &properties = {})
{
    SSHConfigHostSaveRequest made { host, {} };
    for (const auto &[name, value] : properties)
        made.properties.append({ QUuid::createUuid(), name, value });
    return made;
}

// Renders with LF by default; the CR LF and lone CR cases pass their own line ending.
QString rendered(const SSHConfigHostSaveRequest &saveRequest, const QString &lineEnding = "\n")
{
    return SSHConfigWriter::renderedEntry(saveRequest, lineEnding, SSHConfigHostPropertyIndentation::twoSpaces);
}

// Returns an empty optional when the operation throws no SSHConfigWriterError.
template<typename F>
std::optional<SSHConfigWriterError> writerErrorOf(F &&operation)
{
    return test::errorOf<SSHConfigWriterError>(std::forward<F>(operation));
}

// Has no name, so it equals the nameless error that appending, replacing and removing throw when
// the block does not match.
const SSHConfigWriterError notFound(SSHConfigWriterError::Kind::hostBlockNotFound);

} // namespace

// Only directive lines inside Host blocks get the four spaces. Comments, lines before the first
// Host, lines under Match and a bare keyword keep their own indentation and trailing spaces.
TEST(SSHConfigWriter, ReindentsOnlyTheDirectiveLinesOfHostBlocks)
{
    struct Case {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        { "Host a\n\tHostName x\n  # note\n User y\n", "Host a\n    HostName x\n  # note\n    User y\n" },
        { "  Host a\n\t Port 1  \n", "  Host a\n    Port 1  \n" },
        { "Host a\nPort=1\n  Host\n", "Host a\n    Port=1\n  Host\n" },
        { "  Port 1\nHost a\n  Port 2\nMatch all\n\tPort 3\n", "  Port 1\nHost a\n    Port 2\nMatch all\n\tPort 3\n" },
        { "Host a\r\n  Port 22\r\n", "Host a\r\n    Port 22\r\n" },
        // Only spaces and tabs are indentation; a line without a value is no directive.
        { "Host a\n\u00a0 Port 1\n  ForwardAgent\n\t# c\n \tUser u\n",
          "Host a\n    \u00a0 Port 1\n  ForwardAgent\n\t# c\n    User u\n" },
    };
    // true and "    " ask renderedContents to reindent with four spaces.
    for (const Case &c : cases)
        EXPECT_EQ(parsed(c.input).renderedContents(true, "    "), c.expected) << c.input.toStdString();
}

// The host, property names and values are trimmed. A property whose value is blank or whose name
// is empty is dropped, and the name's case is kept, as "user" shows.
TEST(SSHConfigWriter, RendersASaveRequestAsOneTrimmedHostBlock)
{
    EXPECT_EQ(rendered(request("  web  ", { { " HostName ", " 10.0.0.1 " }, { "Port", "  " }, { "", "x" }, { "Café1", "y" } })),
              "Host web\n  HostName 10.0.0.1\n  Café1 y\n");
    EXPECT_EQ(rendered(request("h", { { "A", "1" }, { "B", "2" } }), "\r\n"), "Host h\r\n  A 1\r\n  B 2\r\n");
    EXPECT_EQ(SSHConfigWriter::renderedEntry(request("h", { { "user", "x" } }), "\n", SSHConfigHostPropertyIndentation::fourSpaces),
              "Host h\n    user x\n");
}

// The host is checked first, then each property in order, with the name before the value. So
// "User" with a CR is reported before a later "Bad-Name", and "Bad-Name" is reported by name
// before its bad value.
TEST(SSHConfigWriter, RefusesInvalidRequestsInValidationOrder)
{
    using Kind = SSHConfigWriterError::Kind;
    struct Case {
        SSHConfigHostSaveRequest request;
        SSHConfigWriterError expected;
        QString description;
    };
    // Line breaks include U+2028 and U+2029. Names with a hyphen, a space or an underscore are
    // refused, as are Host and MATCH, and a name is trimmed before it is reported, so " Host "
    // becomes "Host".
    const Case cases[] = {
        { request(" \t"), SSHConfigWriterError(Kind::emptyHost), "Host alias is required." },
        { request("", { { "Proxy-Jump", "x" } }), SSHConfigWriterError(Kind::emptyHost), "Host alias is required." },
        { request("a\nb"), SSHConfigWriterError(Kind::invalidHost), "Host alias cannot contain line breaks." },
        { request("a\u2029b", { { "Host", "x" } }), SSHConfigWriterError(Kind::invalidHost), "Host alias cannot contain line breaks." },
        { request("h", { { " Host ", "x" } }), SSHConfigWriterError(Kind::invalidPropertyName, "Host"),
          "Host is not a valid SSH config property name." },
        { request("h", { { "MATCH", "x" } }), SSHConfigWriterError(Kind::invalidPropertyName, "MATCH"), {} },
        { request("h", { { "Proxy-Jump", "x" } }), SSHConfigWriterError(Kind::invalidPropertyName, "Proxy-Jump"), {} },
        { request("h", { { "Host Name", "x" } }), SSHConfigWriterError(Kind::invalidPropertyName, "Host Name"), {} },
        { request("h", { { "Port_2", "x" } }), SSHConfigWriterError(Kind::invalidPropertyName, "Port_2"), {} },
        { request("h", { { "ProxyCommand", "a\u2028b" } }), SSHConfigWriterError(Kind::invalidPropertyValue, "ProxyCommand"),
          "ProxyCommand value cannot contain line breaks." },
        { request("h", { { "User", "a\rb" }, { "Bad-Name", "x" } }), SSHConfigWriterError(Kind::invalidPropertyValue, "User"), {} },
        { request("h", { { "Port", "1" }, { "Bad-Name", "x\ny" } }), SSHConfigWriterError(Kind::invalidPropertyName, "Bad-Name"), {} },
    };
    for (const Case &c : cases) {
        // The rendered text is thrown away, because only whether it throws matters.
        const auto error = writerErrorOf([&] { (void)rendered(c.request); });
        ASSERT_TRUE(error) << c.request.host.toStdString();
        EXPECT_EQ(*error, c.expected) << c.request.host.toStdString();
        if (!c.description.isEmpty())
            EXPECT_EQ(error->description(), c.description);
    }
}

TEST(SSHConfigWriter, AppendingPartsTheNewBlockFromTheTextBefore)
{
    struct Case {
        QString before;
        QString lineEnding;
        QString expected;
    };
    // Exactly one blank line separates the new block from the text before it, and existing blank
    // lines count toward it: "x\n\n" gets none added, while "x\n\n\n" keeps all three. An empty
    // text, or one with only a byte order mark, gets the block with no blank line.
    const Case cases[] = {
        { "", "\n", "Host n\n  Port 1\n" },
        { "x", "\n", "x\n\nHost n\n  Port 1\n" },
        { "x\n", "\n", "x\n\nHost n\n  Port 1\n" },
        { "x\n\n", "\n", "x\n\nHost n\n  Port 1\n" },
        { "x\n\n\n", "\n", "x\n\n\nHost n\n  Port 1\n" },
        { "Host a\n  Port 2", "\n", "Host a\n  Port 2\n\nHost n\n  Port 1\n" },
        // A CR LF is one line ending, as are LF and a lone CR.
        { "x\r\n", "\r\n", "x\r\n\r\nHost n\r\n  Port 1\r\n" },
        { "x\r\n\r\n", "\r\n", "x\r\n\r\nHost n\r\n  Port 1\r\n" },
        { "x\r", "\r", "x\r\rHost n\r  Port 1\r" },
        { "x\r\n\n", "\r\n", "x\r\n\nHost n\r\n  Port 1\r\n" },
        { QChar(0xFEFF) + QString(), "\n", QChar(0xFEFF) + QString("Host n\n  Port 1\n") },
    };
    for (const Case &c : cases) {
        const SSHConfigDocumentSnapshot before = parsed(c.before);
        const SSHConfigDocumentSnapshot after =
            before.appendingHost(rendered(request("n", { { "Port", "1" } }), c.lineEnding), configPath, c.lineEnding);
        EXPECT_EQ(after.renderedContents(), c.expected) << c.before.toStdString();
        EXPECT_EQ(after.entries().size(), before.entries().size() + 1);
        EXPECT_EQ(after.entries().last().id(), configPath + ":1:n");
    }
}

TEST(SSHConfigWriter, RefusesARenderedTextThatIsNotExactlyOneBlock)
{
    const SSHConfigDocumentSnapshot snapshot = parsed("Host a\n  Port 1\n");
    const SSHConfigEntry entry = entryNamed(snapshot, "a");
    // Each text has no Host line, two Host lines or a trailing blank line. Appending and replacing
    // both refuse all of them with the same nameless error.
    for (const QString text : { "", "Port 1\n", "Host a\nHost b\n", "Host a\n\n" }) {
        EXPECT_EQ(writerErrorOf([&] { (void)snapshot.appendingHost(text, configPath, "\n"); }), notFound);
        EXPECT_EQ(writerErrorOf([&] { (void)snapshot.replacingHost(entry, text, configPath); }), notFound);
    }
}

TEST(SSHConfigWriter, TellsIdenticalBlocksApartByLineNumber)
{
    const SSHConfigDocumentSnapshot snapshot = parsed("Host a\n  Port 1\n\nHost b\n\nHost a\n  Port 1\n");
    const SSHConfigEntry first = entryNamed(snapshot, "a", 0);
    const SSHConfigEntry second = entryNamed(snapshot, "a", 1);
    struct Case {
        SSHConfigEntry entry;
        std::optional<QString> remaining;
    };
    // Same text as both, at a line where neither is.
    const SSHConfigEntry lost = entryNamed(parsed("\n\nHost a\n  Port 1\n"), "a");
    SSHConfigEntry moved = entryNamed(parsed("\nHost b\n"), "b"); // same text, other line: still unique
    const Case cases[] = {
        { first, "Host b\n\nHost a\n  Port 1\n" },
        { second, "Host a\n  Port 1\n\nHost b\n" },
        { lost, std::nullopt },
        { moved, "Host a\n  Port 1\n\nHost a\n  Port 1\n" },
    };
    for (const Case &c : cases) {
        const auto error = writerErrorOf([&] {
            // The inner check runs only when removing does not throw, and the outer check confirms
            // that it threw exactly when no remaining text is expected.
            EXPECT_EQ(snapshot.removingHost(c.entry).renderedContents(), c.remaining.value_or(QString()));
        });
        EXPECT_EQ(error.has_value(), !c.remaining.has_value()) << c.entry.lineNumber();
    }
}

TEST(SSHConfigWriter, RefusesToChangeABlockEditedSinceItWasLoaded)
{
    const SSHConfigEntry loaded = entryNamed(parsed("Host a\n  Port 1\n"), "a");
    // The single trailing space is the only edit, yet it makes the loaded entry stale for both
    // replacing and removing.
    const SSHConfigDocumentSnapshot onDisk = parsed("Host a\n  Port 1 \n");
    const QString block = rendered(request("a", { { "Port", "2" } }));
    EXPECT_EQ(writerErrorOf([&] { (void)onDisk.replacingHost(loaded, block, configPath); }), notFound);
    EXPECT_EQ(writerErrorOf([&] { (void)onDisk.removingHost(loaded); }), notFound);
}

TEST(SSHConfigWriter, ReplacingKeepsTheSurroundingTextAndTheCommentsOfTheOldBlock)
{
    struct Case {
        QString before;
        QList<QPair<QString, QString>> properties;
        QString expected;
    };
    // Comments inside the old block are kept ahead of the new properties, and a blank line between
    // two properties is dropped. Trailing blank lines and comments after the block's last property
    // stay, as do the lines after the block.
    const Case cases[] = {
        { "# top\nHost a\n  Port 1\n\n  # trailing\nHost b\n", { { "User", "u" } },
          "# top\nHost a\n  User u\n\n  # trailing\nHost b\n" },
        { "Host a\n  # why\n  Port 1\n\n\t# and this\n  User x\nHost b\n", { { "Port", "2" } },
          "Host a\n  # why\n\t# and this\n  Port 2\nHost b\n" },
        { "Host a\n  # why\n  Port 1\n\nHost b\n", {}, "Host a\n  # why\n\nHost b\n" },
        { "Host a\r\n  # why\r\n  Port 1\r\n", { { "Port", "2" } }, "Host a\r\n  # why\r\n  Port 2\r\n" },
    };
    for (const Case &c : cases) {
        const SSHConfigDocumentSnapshot before = parsed(c.before);
        // The block is rendered with the document's own line ending, so the CR LF case gets CR LF
        // lines.
        const QString lineEnding = text::preferredLineEnding(c.before);
        const SSHConfigDocumentSnapshot after =
            before.replacingHost(entryNamed(before, "a"), rendered(request("a", c.properties), lineEnding), configPath);
        EXPECT_EQ(after.renderedContents(), c.expected) << c.before.toStdString();
        // Parsing the result again and rendering it gives the same text, so a replacement stays
        // stable through a reload.
        EXPECT_EQ(parsed(after.renderedContents()).renderedContents(), after.renderedContents());
        EXPECT_EQ(after.entries().size(), before.entries().size());
    }
}

TEST(SSHConfigWriter, RemovingABlockTidiesBlankLinesBesideHostBlocks)
{
    struct Case {
        const char *name;
        QString before;
        QString expected;
    };
    // In "many blank lines after text before a block", removing x and its line leaves "# c"
    // followed by three blank lines, and that run shrinks to one before Host a. The Match case
    // shows that blank lines next to non-Host blocks are never trimmed.
    const Case cases[] = {
        { "middle of three", "Host a\n  P 1\n\nHost x\n  P 2\n\nHost c\n  P 3\n", "Host a\n  P 1\n\nHost c\n  P 3\n" },
        { "last block", "Host a\n  P 1\n\nHost x\n  P 2\n\n\n", "Host a\n  P 1\n" },
        { "first block", "\n\nHost x\n\nHost a\n", "Host a\n" },
        { "comment before the removed block stays", "Host a\n# about x\nHost x\n  P 2\n", "Host a\n# about x\n" },
        { "only block after a comment", "# c\n\nHost x\n  P 1\n", "# c\n\n" },
        { "only block after one blank line", "\nHost x\n", "\n" },
        { "runs between other blocks shrink too", "Host a\n \n\t\n\nHost b\n\nHost x\n", "Host a\n \nHost b\n" },
        { "many blank lines after text before a block", "Host x\n# c\n\n\n\nHost a\n", "# c\n\nHost a\n" },
        { "Match text is never trimmed", "Host x\nMatch all\n\n\n  Port 1\n\n", "Match all\n\n\n  Port 1\n\n" },
    };
    for (const Case &c : cases) {
        const SSHConfigDocumentSnapshot before = parsed(c.before);
        EXPECT_EQ(before.removingHost(entryNamed(before, "x")).renderedContents(), c.expected) << c.name;
    }
}

TEST(SSHConfigWriter, ChangesLeaveTheSnapshotTheyStartFromAsItWas)
{
    const QString text = "Host a\n  Port 1\n\nHost b\n";
    const SSHConfigDocumentSnapshot snapshot = parsed(text);
    (void)snapshot.removingHost(entryNamed(snapshot, "a"));
    (void)snapshot.replacingHost(entryNamed(snapshot, "b"), rendered(request("c")), configPath);
    (void)snapshot.appendingHost(rendered(request("d")), configPath, "\n");
    // Three changes are made from the snapshot, and it must still equal a fresh parse, so each
    // change works on a copy.
    EXPECT_EQ(snapshot, parsed(text));
}

TEST(SSHConfigWriter, CreatesAnEmptyPrivateConfigOnlyWhereNoneExists)
{
    const test::TempWorkspace workspace;
    const FileSystem files;
    // The directory is given with a trailing slash here and without one below, and the call must
    // accept both.
    SSHConfigWriter::createEmptyConfig(files, workspace.path() + "/");
    EXPECT_EQ(workspace.read("config"), QByteArray());
    EXPECT_EQ(workspace.mode("config"), 0600u);

    workspace.write("config", "Host a\n", 0644);
    SSHConfigWriter::createEmptyConfig(files, workspace.path());
    EXPECT_EQ(workspace.read("config"), "Host a\n");
    EXPECT_EQ(workspace.mode("config"), 0644u);

    // The call does not create a missing directory. It throws FileSystemError instead.
    EXPECT_THROW(SSHConfigWriter::createEmptyConfig(files, workspace.filePath("missing")), FileSystemError);
}
