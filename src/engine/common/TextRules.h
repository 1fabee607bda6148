#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::text {

// Finder-style ordering: case-insensitive, digit runs by value, the user's locale (en_US when the
// locale is C/POSIX). Only identical texts compare equal. Returns <0, 0 or >0.
[[nodiscard]] int localizedStandardCompare(const QString &a, const QString &b);

// Each text's place in localizedStandardCompare's order: a rank from 0, shared only by identical
// texts. Every distinct text is collated once, so sorting many texts by rank costs a fraction of
// sorting them with localizedStandardCompare, which collates both texts at each comparison.
[[nodiscard]] std::vector<qsizetype> localizedStandardRanks(const QStringList &texts);

// Case-insensitive ordering in the user's locale without numeric mode; texts that differ only in
// letter case compare equal. Returns <0, 0 or >0.
[[nodiscard]] int localizedCaseInsensitiveCompare(const QString &a, const QString &b);

// Extended grapheme clusters: what a user perceives as one character ("\r\n" is one).
[[nodiscard]] QStringList graphemeClusters(const QString &text);

// Unicode canonical equivalence ("é" precomposed equals "e" + combining accent).
[[nodiscard]] bool canonicallyEqual(const QString &a, const QString &b);

// Unicode default lower-case mapping, independent of the locale.
[[nodiscard]] QString lowercased(const QString &text);

namespace detail {
[[nodiscard]] bool isNonAsciiWhitespace(char32_t c);
[[nodiscard]] bool isNonAsciiWhitespaceOrNewline(char32_t c);
} // namespace detail

// White space: Unicode space separators (Zs) and TAB. Inline for ASCII, the one Zs character
// there being the space: parsers ask this for nearly every character.
[[nodiscard]] inline bool isWhitespace(char32_t c)
{
    return c < 0x80 ? c == U' ' || c == U'\t' : detail::isNonAsciiWhitespace(c);
}
// White space and line breaks: Zs, Zl, Zp, U+0009…U+000D and U+0085.
[[nodiscard]] inline bool isWhitespaceOrNewline(char32_t c)
{
    return c < 0x80 ? (c >= 0x09 && c <= 0x0D) || c == U' ' : detail::isNonAsciiWhitespaceOrNewline(c);
}
// Line breaks: U+000A…U+000D, U+0085, U+2028, U+2029.
[[nodiscard]] inline bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// One character of valid UTF-8: its code point and its length in bytes. Parsers that work on a
// file's bytes ask this for nearly every character, so it is inline for ASCII.
struct Utf8CodePoint {
    char32_t value;
    int length;
};
[[nodiscard]] inline Utf8CodePoint utf8CodePointAt(const char *at)
{
    const auto byte = [at](int i) { return char32_t(static_cast<unsigned char>(at[i])); };
    const char32_t lead = byte(0);
    if (lead < 0x80) [[likely]]
        return { lead, 1 };
    if (lead < 0xE0)
        return { (lead & 0x1F) << 6 | (byte(1) & 0x3F), 2 };
    if (lead < 0xF0)
        return { (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3 };
    return { (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F), 4 };
}

[[nodiscard]] QString trimmedWhitespace(const QString &text);
[[nodiscard]] QString trimmedWhitespaceAndNewlines(const QString &text);
// The same as views into the text, for parsers that would otherwise copy every line.
[[nodiscard]] QStringView trimmedWhitespace(QStringView text);
[[nodiscard]] QStringView trimmedWhitespaceAndNewlines(QStringView text);
[[nodiscard]] bool containsWhitespaceOrNewline(const QString &text);

// Splits at LF, VT, FF, CR, CR LF (one break), NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR,
// dropping empty lines. Lines are not trimmed.
[[nodiscard]] QStringList nonEmptyLines(const QString &text);

// "\r\n" if the text has one anywhere, else "\r" if it has one, else "\n": what a rewritten file
// keeps using.
[[nodiscard]] QString preferredLineEnding(const QString &text);
// The same over a file's bytes.
[[nodiscard]] QByteArrayView preferredLineEndingOf(QByteArrayView bytes);

// The query's characters appear in the text in order, ignoring letter case, under canonical
// equivalence. An empty query matches everything.
[[nodiscard]] bool fuzzyMatch(const QString &query, const QString &text);

// fuzzyMatch with the query folded and split into characters once, for a search that tries it on
// thousands of texts. ASCII texts are compared by code unit, which gives the same answers there.
class FuzzyQuery {
public:
    explicit FuzzyQuery(const QString &query);

    [[nodiscard]] bool isEmpty() const { return folded_.isEmpty(); }
    [[nodiscard]] bool matches(const QString &text) const;

private:
    [[nodiscard]] bool matchesByCharacter(const QString &text) const;

    QString folded_;
    // Each character of the folded query in its decomposed form.
    QStringList decomposedCharacters_;
    // ASCII without a carriage return, whose "\r\n" would be one character.
    bool isPlainAscii_ = true;
};

// Splits at U+0020 only, dropping empty pieces; a tab is an ordinary character.
[[nodiscard]] QStringList splitAtSpaces(const QString &text);

// Splits at any white space or line break, dropping empty pieces.
[[nodiscard]] QStringList splitAtWhitespace(const QString &text);

} // namespace velmora::text
