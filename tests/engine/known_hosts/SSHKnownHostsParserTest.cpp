/*
 * Tests SSHKnownHostsParser::parse on raw bytes with a chosen chunk size. Any chunk size must
 * yield the same line numbers, raw lines and comments as the whole text. Bytes that are not valid
 * UTF-8 in any chunk make parse return an empty result, and a leading byte order mark stays in the
 * first hosts field. Read reduces each entry to those three fields, with equality and printing for
 * gtest.
 */
#include "QtPrinters.h"
#include "known_hosts/SSHKnownHostsParser.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QByteArray edKey = "AAAAC3NzaC1lZDI1NTE5AAAAIMF+73uF0jWFMq6oKFujSQGlAFoWJyurX79rUQGvj5BO";

// Builds one entry line with no line break, so each case adds its own endings.
QByteArray line(const QByteArray &host) { return host + " ssh-ed25519 " + edKey; }

struct Read {
    qint64 lineNumber;
    QString rawLine;
    std::optional<QString> comment;
};

std::vector<Read> readsOf(const QList<SSHKnownHostEntry> &entries)
{
    std::vector<Read> reads;
    for (const SSHKnownHostEntry &entry : entries)
        reads.push_back({ entry.lineNumber(), entry.rawLine(), entry.comment() });
    return reads;
}

// With PrintTo below, lets EXPECT_EQ compare vectors of Read and print them when they differ.
bool operator==(const Read &a, const Read &b)
{
    return a.lineNumber == b.lineNumber && a.rawLine == b.rawLine && a.comment == b.comment;
}

void PrintTo(const Read &read, std::ostream *out)
{
    *out << read.lineNumber << ": " << read.rawLine.toStdString() << " # "
         << read.comment.value_or(QStringLiteral("(none)")).toStdString();
}

} // namespace

// A large file is read in chunks on several threads; wherever a chunk ends, the file must read
// as it does whole.
TEST(SSHKnownHostsParser, ReadsTheSameWhereverAChunkEnds)
{
    const QByteArray longComment(64 * 1024, 'c');
    struct Case {
        const char *name;
        QByteArray text;
        std::vector<Read> expected;
        std::vector<qsizetype> chunkSizes; // empty: every size from 1 to the text's length
    };
    const Case cases[] = {
        { "CR LF endings", line("a") + "\r\n" + line("b") + "\r\n\r\n" + line("c") + "\r\n",
          { { 1, line("a"), {} }, { 2, line("b"), {} }, { 4, line("c"), {} } }, {} },
        { "lone CRs and LFs mixed", line("a") + "\r" + line("b") + "\n\r" + line("c"),
          { { 1, line("a"), {} }, { 2, line("b"), {} }, { 4, line("c"), {} } }, {} },
        { "a last line without a line break", "# top\n" + line("a") + "\n" + line("b") + " last words",
          { { 2, line("a"), {} }, { 3, line("b") + " last words", "last words" } }, {} },
        { "comments with runs of white space and non-ASCII text",
          line("h\xc3\xa9") + "  k\xc3\xa9y \t ring\xe2\x80\x83" "end\r\n" + line("b") + " one two\n",
          { { 1, line("h\xc3\xa9") + "  k\xc3\xa9y \t ring\xe2\x80\x83" "end", "k\xc3\xa9y ring end" },
            { 2, line("b") + " one two", "one two" } },
          {} },
        { "a 64 KiB comment line", line("a") + " " + longComment + "\r\n" + line("b") + "\n",
          { { 1, line("a") + " " + longComment, QString::fromLatin1(longComment) }, { 2, line("b"), {} } },
          { 1, 7, 100, 64 * 1024, 64 * 1024 + 90, 64 * 1024 + 91, 64 * 1024 + 92, 64 * 1024 + 93, 1 << 20 } },
    };
    for (const Case &test : cases) {
        std::vector<qsizetype> sizes = test.chunkSizes;
        // Running to one past the text's length also covers a chunk larger than the text.
        for (qsizetype size = 1; test.chunkSizes.empty() && size <= test.text.size() + 1; ++size)
            sizes.push_back(size);
        for (const qsizetype chunkBytes : sizes) {
            const auto entries = SSHKnownHostsParser::parse(test.text, chunkBytes);
            // parse must succeed for valid UTF-8 input.
            ASSERT_TRUE(entries) << test.name;
            EXPECT_EQ(readsOf(*entries), test.expected) << test.name << ", chunks of " << chunkBytes << " bytes";
        }
    }
}

TEST(SSHKnownHostsParser, RefusesBytesThatAreNotUTF8InAnyChunk)
{
    // The middle line holds a byte that is not valid UTF-8, and rejection must not depend on where
    // chunks split it.
    const QByteArray text = line("a") + "\n" + line("caf\xe9") + "\n" + line("b") + "\n";
    for (const qsizetype chunkBytes : { 1, 10, 80, 1 << 20 })
        EXPECT_FALSE(SSHKnownHostsParser::parse(text, chunkBytes)) << chunkBytes;
    EXPECT_FALSE(SSHKnownHostsParser::parse("\xed\xa0\x80 ssh-ed25519 " + edKey)) << "a surrogate";
}

TEST(SSHKnownHostsParser, KeepsAByteOrderMarkInTheFirstHosts)
{
    const auto entries = SSHKnownHostsParser::parse("\xef\xbb\xbf" + line("a") + "\n");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1);
    // The byte order mark becomes U+FEFF at the start of the hosts field and of the raw line.
    EXPECT_EQ(entries->first().hosts(), QString(QChar(0xFEFF)) + "a");
    EXPECT_EQ(entries->first().rawLine(), QString(QChar(0xFEFF)) + QString::fromLatin1(line("a")));
}
