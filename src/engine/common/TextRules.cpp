/*
 * Holds the text rules that parsers and lists share. These are collation for ordering and ranking,
 * grapheme clusters and normalization for matching, fast ASCII paths for lower-casing and white
 * space, line and word splitting, and FuzzyQuery's in-order character match.
 * localizedStandardCompare breaks collator ties by case and then by code units.
 * localizedStandardRanks sorts distinct texts in that same order to give each text one rank.
 */
#include "TextRules.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

namespace velmora::text {

namespace {

QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    // Qt's C-locale collator ignores numeric mode, so "key10" would sort before "key9".
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

QCollator &collator(Qt::CaseSensitivity sensitivity)
{
    // Each thread builds its own collators on first use, so parallel sorts share none. The locale
    // is read only then, so a thread keeps the locale it started with.
    thread_local QCollator insensitive = [] {
        QCollator c(collationLocale());
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    thread_local QCollator sensitive = [] {
        QCollator c(collationLocale());
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return sensitivity == Qt::CaseInsensitive ? insensitive : sensitive;
}

// Maps any comparison result to -1, 0 or 1, e.g. 37 to 1.
int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

int localizedStandardCompare(const QString &a, const QString &b)
{
    // "Host" and "host" tie without case but differ with it. Texts both collators call equal, such
    // as precomposed and decomposed accents, are still ordered by UTF-16 units, so only identical
    // texts give 0.
    if (const int primary = collator(Qt::CaseInsensitive).compare(a, b))
        return sign(primary);
    if (const int byCase = collator(Qt::CaseSensitive).compare(a, b))
        return sign(byCase);
    return sign(a.compare(b));
}

std::vector<qsizetype> localizedStandardRanks(const QStringList &texts)
{
    // Known_hosts repeats each host for every key type it has, and key types repeat endlessly.
    QHash<QString, qsizetype> indexOfDistinct;
    QStringList distinct;
    std::vector<qsizetype> distinctIndexOf;
    distinctIndexOf.reserve(size_t(texts.size()));
    // Each text is mapped to its first occurrence: ["b", "a", "b"] gives distinct ["b", "a"] and
    // indices [0, 1, 0].
    for (const QString &text : texts) {
        const auto found = indexOfDistinct.constFind(text);
        if (found != indexOfDistinct.constEnd()) {
            distinctIndexOf.push_back(*found);
            continue;
        }
        indexOfDistinct.insert(text, distinct.size());
        distinctIndexOf.push_back(distinct.size());
        distinct.append(text);
    }

    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(distinct.size()));
    // A sort key is made once per distinct text; comparing two keys is far cheaper than collating
    // both texts again.
    for (const QString &text : distinct)
        keys.push_back(collator(Qt::CaseInsensitive).sortKey(text));
    std::vector<qsizetype> order(size_t(distinct.size()));
    std::iota(order.begin(), order.end(), 0);
    // For ["b", "a"] the sorted order is [1, 0].
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (const int primary = keys[size_t(a)].compare(keys[size_t(b)]))
            return primary < 0;
        // Distinct texts equal but for case are rare: these go the whole way as a comparison does.
        return localizedStandardCompare(distinct.at(a), distinct.at(b)) < 0;
    });

    std::vector<qsizetype> rankOfDistinct(size_t(distinct.size()));
    // Inverting the order gives rankOfDistinct [1, 0]. Through the indices [0, 1, 0] that gives
    // ranks [1, 0, 1].
    for (size_t rank = 0; rank < order.size(); ++rank)
        rankOfDistinct[size_t(order[rank])] = qsizetype(rank);
    std::vector<qsizetype> ranks;
    ranks.reserve(distinctIndexOf.size());
    for (const qsizetype index : distinctIndexOf)
        ranks.push_back(rankOfDistinct[size_t(index)]);
    return ranks;
}

int localizedCaseInsensitiveCompare(const QString &a, const QString &b)
{
    // Without numeric mode digits compare one by one, so "key10" sorts before "key9" here.
    thread_local QCollator plain = [] {
        QCollator c(collationLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return sign(plain.compare(a, b));
}

QStringList graphemeClusters(const QString &text)
{
    // Each boundary found closes the cluster that began at the one before.
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    // Identical texts skip normalizing both.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

QString lowercased(const QString &text)
{
    // Keywords and host names are nearly always ASCII, where the Unicode mapping is A-Z to a-z;
    // Qt's general path costs several times more, and parsers lower-case every keyword.
    const auto isUpperAscii = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    // A single non-ASCII unit sends the whole text through Qt's mapping. Text with no capital
    // letters is returned as it is, shared, not copied. "Host" becomes "host".
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return text.toLower();
    if (std::none_of(text.begin(), text.end(), isUpperAscii))
        return text;
    QString lowered = text;
    for (QChar &c : lowered) {
        if (isUpperAscii(c))
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lowered;
}

bool detail::isNonAsciiWhitespace(char32_t c) { return QChar::category(c) == QChar::Separator_Space; }

bool detail::isNonAsciiWhitespaceOrNewline(char32_t c)
{
    // NEL is a control character, not a separator, so it is named here by hand.
    if (c == 0x85)
        return true;
    const auto category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

namespace {

// All characters of these sets are in the BMP, so trimming by UTF-16 unit is exact.
template<typename Predicate>
QStringView trimmedBy(QStringView text, Predicate isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops stop once begin meets end, so text made only of trimmed characters gives an empty
    // view. "  a\t" gives "a".
    while (begin < end && isTrimmed(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

// A text with nothing to trim is shared, not copied.
QString trimmedCopy(const QString &text, QStringView trimmed)
{
    // Trimming only shortens, so an equal size means nothing was removed.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

} // namespace

QString trimmedWhitespace(const QString &text) { return trimmedCopy(text, trimmedWhitespace(QStringView(text))); }

QString trimmedWhitespaceAndNewlines(const QString &text)
{
    return trimmedCopy(text, trimmedWhitespaceAndNewlines(QStringView(text)));
}

QStringView trimmedWhitespace(QStringView text) { return trimmedBy(text, isWhitespace); }

QStringView trimmedWhitespaceAndNewlines(QStringView text) { return trimmedBy(text, isWhitespaceOrNewline); }

bool containsWhitespaceOrNewline(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return isWhitespaceOrNewline(c.unicode()); });
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // "a\r\n\nb" gives "a" at the CR. The LF is skipped as part of that break, the lone LF closes
    // nothing, and "b" is added after the loop.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isNewline(c))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        // CR followed by LF is one break, so it cannot produce an empty line between them.
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QStringList splitAtSpaces(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList splitAtWhitespace(const QString &text)
{
    QStringList pieces;
    qsizetype start = -1;
    // The loop runs one past the end so that a last piece is closed; start of -1 means outside a
    // piece. " a  b" gives ["a", "b"].
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || isWhitespaceOrNewline(text.at(i).unicode());
        if (separator) {
            if (start >= 0)
                pieces.append(text.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return pieces;
}

QString preferredLineEnding(const QString &text)
{
    // A single CR LF anywhere wins, even over many lone CRs.
    if (text.contains(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r')))
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

QByteArrayView preferredLineEndingOf(QByteArrayView bytes)
{
    // Most files hold no CR at all: one scan for it settles them.
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; cr = bytes.indexOf('\r', cr + 1)) {
        if (cr + 1 < bytes.size() && bytes[cr + 1] == '\n')
            return "\r\n";
    }
    return bytes.contains('\r') ? "\r" : "\n";
}

bool fuzzyMatch(const QString &query, const QString &text) { return FuzzyQuery(query).matches(text); }

namespace {

// A CR is left to the cluster path, where CR LF counts as one character.
bool isPlainAsciiUnit(char16_t c) { return c < 0x80 && c != u'\r'; }

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

} // namespace

FuzzyQuery::FuzzyQuery(const QString &query)
    : folded_(lowercased(query))
{
    // Query "ssh" is plain ASCII and takes the code-unit path in matches.
    isPlainAscii_ = std::all_of(folded_.begin(), folded_.end(), [](QChar c) { return isPlainAsciiUnit(c.unicode()); });
    // Each query character is decomposed once, so a precomposed "é" in the query matches "e" plus
    // a combining accent in a text.
    for (const QString &character : graphemeClusters(folded_))
        decomposedCharacters_.append(character.normalized(QString::NormalizationForm_D));
}

bool FuzzyQuery::matches(const QString &text) const
{
    if (folded_.isEmpty())
        return true;
    if (!isPlainAscii_)
        return matchesByCharacter(text);
    const qsizetype wanted = folded_.size();
    const char16_t *query = reinterpret_cast<const char16_t *>(folded_.constData());
    qsizetype found = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // One non-ASCII unit anywhere in the text sends it to the cluster path, even after some
        // characters have already matched.
        if (!isPlainAsciiUnit(unit))
            return matchesByCharacter(text);
        // Taking the earliest match for each query character is enough for an in-order test. Query
        // "sh" in "SSH" matches at S then H, and found reaches 2.
        if (found < wanted && asciiLower(unit) == query[found])
            ++found;
    }
    return found == wanted;
}

bool FuzzyQuery::matchesByCharacter(const QString &text) const
{
    // The text is lowered the same way as the query, then walked cluster by cluster against the
    // next expected query character.
    const QString candidate = lowercased(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, candidate);
    const qsizetype wanted = decomposedCharacters_.size();
    qsizetype found = 0;
    qsizetype start = 0;
    while (found < wanted && finder.toNextBoundary() != -1) {
        const QStringView character = QStringView(candidate).mid(start, finder.position() - start);
        start = finder.position();
        const QString &expected = decomposedCharacters_.at(found);
        // An ASCII character is its own decomposition.
        if (character == expected
            || (!(character.size() == 1 && character.front().unicode() < 0x80)
                && character.toString().normalized(QString::NormalizationForm_D) == expected))
            ++found;
    }
    return found == wanted;
}

} // namespace velmora::text
