/*
 * Tests the text rules: Finder-like comparison and ranks that agree with it, grapheme clusters,
 * canonical equivalence, trimming and splitting, line splitting, ASCII classification and
 * lowercasing, fuzzy matching, and line-ending detection. The fuzzy tests define a
 * case-insensitive subsequence match over grapheme clusters under canonical equivalence. The
 * prepared FuzzyQuery is then checked against a reference matcher written here that compares
 * character by character.
 */
#include "common/TextRules.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;

TEST(TextRules, FinderOrderComparesDigitRunsByValueAndIgnoresCase)
{
    struct Case {
        QString a;
        QString b;
        int expected;
    };
    // Digit runs compare by value, so key9 sorts before Key10, and case is ignored for ordering,
    // so alpha comes before Beta.
    const Case cases[] = {
        { "key9", "Key10", -1 },
        { "key2", "key10", -1 },
        { "id_rsa", "ID_RSA2", -1 },
        { "alpha", "Beta", -1 },
        { "same", "same", 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text::localizedStandardCompare(c.a, c.b), c.expected) << c.a.toStdString() << " vs " << c.b.toStdString();
        // Swapping the arguments must flip the sign of the result.
        EXPECT_EQ(text::localizedStandardCompare(c.b, c.a), -c.expected) << c.b.toStdString() << " vs " << c.a.toStdString();
    }
}

TEST(TextRules, OnlyIdenticalTextsCompareEqual)
{
    EXPECT_NE(text::localizedStandardCompare("Key", "key"), 0);
    // Texts that differ only in case or in leading zeros still compare unequal, and the two orders
    // of Key and key give opposite signs.
    EXPECT_NE(text::localizedStandardCompare("key01", "key1"), 0);
    EXPECT_EQ(text::localizedStandardCompare("Key", "key"), -text::localizedStandardCompare("key", "Key"));
}

TEST(TextRules, RanksOrderTextsAsTheComparisonDoes)
{
    // Duplicates, case variants, a leading zero, an empty text and accented versus plain letters
    // create ties and near-ties that the ranks must reproduce.
    const QStringList texts { "key10", "Key9", "key9", "KEY9", "key09", "", "alpha", "Alpha", "key10", "zeta",
                              "\u00e9t\u00e9", "ete", "Hashed Host (Line 10)", "Hashed Host (Line 9)", "a-b", "a_b",
                              "host 2", "host2", "[h]:2222", "h" };
    const std::vector<qsizetype> ranks = text::localizedStandardRanks(texts);
    ASSERT_EQ(ranks.size(), size_t(texts.size()));
    for (qsizetype a = 0; a < texts.size(); ++a) {
        for (qsizetype b = 0; b < texts.size(); ++b) {
            const int comparison = text::localizedStandardCompare(texts.at(a), texts.at(b));
            const qsizetype rankA = ranks[size_t(a)];
            const qsizetype rankB = ranks[size_t(b)];
            // (rankA > rankB) - (rankA < rankB) turns two ranks into -1, 0 or 1, the same scale
            // the comparison uses.
            EXPECT_EQ(comparison, (rankA > rankB) - (rankA < rankB))
                << texts.at(a).toStdString() << " vs " << texts.at(b).toStdString();
        }
    }
    EXPECT_TRUE(text::localizedStandardRanks({}).empty());
}

TEST(TextRules, GraphemeClustersKeepCrLfAndCombiningMarksTogether)
{
    // Five code units make three clusters: a, the CR LF pair, and e with its combining acute
    // accent.
    const QStringList clusters = text::graphemeClusters(QString::fromUtf8("a\r\ne\u0301"));
    ASSERT_EQ(clusters.size(), 3);
    EXPECT_EQ(clusters.at(1), QStringLiteral("\r\n"));
    EXPECT_EQ(clusters.at(2), QString::fromUtf8("e\u0301"));
}

TEST(TextRules, CanonicalEquivalenceMatchesComposedAndDecomposedForms)
{
    EXPECT_TRUE(text::canonicallyEqual(QString::fromUtf8("\u00e9"), QString::fromUtf8("e\u0301")));
    EXPECT_FALSE(text::canonicallyEqual(QStringLiteral("e"), QString::fromUtf8("\u00e9")));
}

TEST(TextRules, TrimmingUsesTheWhitespaceAndNewlineSet)
{
    EXPECT_EQ(text::trimmedWhitespaceAndNewlines(QString::fromUtf8("\u00a0\t key \r\n\u2028\u0085")), QStringLiteral("key"));
    // trimmedWhitespace keeps the trailing newline, while trimmedWhitespaceAndNewlines also strips
    // line breaks.
    EXPECT_EQ(text::trimmedWhitespace(QStringLiteral(" \tkey\n")), QStringLiteral("key\n"));
    EXPECT_TRUE(text::trimmedWhitespaceAndNewlines(QStringLiteral(" \v\f ")).isEmpty());
}

TEST(TextRules, LinesSplitAtEveryBreakAndDropEmptyOnes)
{
    // CR LF counts as one break, while a lone CR, LF, U+2028, U+0085, vertical tab, form feed or
    // U+2029 each split a line. The empty line between two LFs is dropped.
    const QStringList lines = text::nonEmptyLines(QString::fromUtf8("a\r\nb\rc\n\nd\u2028e\u0085f\vg\fh\u2029"));
    EXPECT_EQ(lines, (QStringList { "a", "b", "c", "d", "e", "f", "g", "h" }));
    // A line of spaces is not empty, so it is kept as it is.
    EXPECT_EQ(text::nonEmptyLines(QStringLiteral("  \n")), QStringList { "  " });
}

TEST(TextRules, SpaceSplittingTreatsTabsAsOrdinaryCharacters)
{
    // splitAtSpaces splits only on spaces and drops empty pieces, so the tab stays inside a\tb.
    // splitAtWhitespace also splits on tabs and line breaks.
    EXPECT_EQ(text::splitAtSpaces(QStringLiteral("  a\tb  c ")), (QStringList { "a\tb", "c" }));
    EXPECT_EQ(text::splitAtWhitespace(QStringLiteral("  a\tb  c\r\n")), (QStringList { "a", "b", "c" }));
}

TEST(TextRules, AsciiCharactersAreClassifiedAndLowerCasedAsUnicodeDoes)
{
    // Every ASCII code is checked against Qt's Unicode category, with tab added for whitespace and
    // the controls 0x09 to 0x0D added for the newline variant.
    for (char16_t c = 0; c < 0x80; ++c) {
        const auto category = QChar::category(char32_t(c));
        EXPECT_EQ(text::isWhitespace(c), c == u'\t' || category == QChar::Separator_Space) << int(c);
        EXPECT_EQ(text::isWhitespaceOrNewline(c), (c >= 0x09 && c <= 0x0D) || category == QChar::Separator_Space)
            << int(c);
        const QString character(QChar { c });
        EXPECT_EQ(text::lowercased(character), character.toLower()) << int(c);
    }
    EXPECT_EQ(text::lowercased(QStringLiteral("HostName")), QStringLiteral("hostname"));
    // Non-ASCII letters are lowercased as well, so Ä and Σ become ä and σ.
    EXPECT_EQ(text::lowercased(QString::fromUtf8("\u00c4BC-\u03a3")), QString::fromUtf8("\u00e4bc-\u03c3"));
}

TEST(TextRules, FuzzyMatchIsACaseInsensitiveSubsequenceOfCharacters)
{
    struct Case {
        QString query;
        QString text;
        bool matches;
    };
    // The query's characters must appear in the text in order but need not be adjacent.
    // Precomposed é matches e followed by a combining accent, but a bare e matches neither form of
    // é. A lone LF does not match inside CR LF, because that pair is a single cluster.
    const Case cases[] = {
        { "", "anything", true },
        { "", "", true },
        { " ", "ab", false },
        { "IDR", "id_rsa", true },
        { "rsa_id", "id_rsa", false },
        { "ssh", "my-sSh-key", true },
        { "ba", "abc", false },
        { QString::fromUtf8("a\u00e9"), QString::fromUtf8("xae\u0301"), true },
        { QString::fromUtf8("\u00c9"), QString::fromUtf8("x\u00e9"), true },
        { "e", QString::fromUtf8("\u00e9"), false },
        { "e", QString::fromUtf8("e\u0301"), false },
        { "\n", "a\r\nb", false },
        { "ab", "a", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(text::fuzzyMatch(c.query, c.text), c.matches) << c.query.toStdString() << " in " << c.text.toStdString();
}

// The matcher as first written: every character of both texts compared under canonical
// equivalence. The prepared query must answer as it does.
namespace {
// Lowercases both texts, splits them into clusters, and greedily takes the first candidate cluster
// canonically equal to the next wanted one. The texts match when every wanted cluster was found in
// order.
bool characterByCharacterMatch(const QString &query, const QString &text)
{
    const QStringList wanted = text::graphemeClusters(text::lowercased(query));
    const QStringList candidate = text::graphemeClusters(text::lowercased(text));
    qsizetype found = 0;
    for (qsizetype i = 0; i < candidate.size() && found < wanted.size(); ++i) {
        if (text::canonicallyEqual(wanted.at(found), candidate.at(i)))
            ++found;
    }
    return found == wanted.size();
}
} // namespace

TEST(TextRules, PreparedFuzzyQueryAnswersAsTheCharacterByCharacterMatch)
{
    const QString nfc = QString::fromUtf8("Caf\u00e9");
    const QString nfd = QString::fromUtf8("Cafe\u0301");
    // The queries include U+037E, canonically equal to a semicolon, and the Kelvin sign U+212A,
    // which lowercases to k. They also include a bare combining mark and the separate pieces of a
    // line break.
    const QStringList queries = {
        "", "a", "A", "web", "WEB", "w-1", "e", nfc, nfd, QString::fromUtf8("\u00c9"), QString::fromUtf8("\u0301"),
        "\n", "\r\n", "\r", ";", QString::fromUtf8("\u037e"), QString::fromUtf8("\u212a"), "k", "zz",
    };
    const QStringList texts = {
        "", "web-1.example.com", "WEB", "alice", nfc, nfd, QString::fromUtf8("cafe\u0301 au lait"),
        QString::fromUtf8("x\u00e9"), "e", "a\r\nb", "a\rb", "a\nb", "a;b", QString::fromUtf8("a\u037eb"),
        QString::fromUtf8("Kelvin"), QString::fromUtf8("\u212aelvin"), QString::fromUtf8("\U0001F600 emoji"),
    };
    for (const QString &query : queries) {
        // Each prepared query is built once and then checked against every text.
        const text::FuzzyQuery prepared(query);
        for (const QString &text : texts) {
            EXPECT_EQ(prepared.matches(text), characterByCharacterMatch(query, text))
                << query.toStdString() << " in " << text.toStdString();
        }
    }
}

TEST(TextRules, PrefersTheLineEndingOfAnyCarriageReturn)
{
    // Any CR LF makes CR LF the choice, even when bare LFs outnumber it. A lone CR gives CR, and
    // text without any CR, including the empty text, gives LF.
    EXPECT_EQ(text::preferredLineEnding("a\r\nb\nc\n"), "\r\n");
    EXPECT_EQ(text::preferredLineEnding("a\rb"), "\r");
    EXPECT_EQ(text::preferredLineEnding("a\nb"), "\n");
    EXPECT_EQ(text::preferredLineEnding(""), "\n");
}
