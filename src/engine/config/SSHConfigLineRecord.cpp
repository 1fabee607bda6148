/*
 * Classifies and parses configuration lines over both UTF-16 text and valid UTF-8 bytes, giving
 * the two forms the same rules. The UTF-8 helpers step by whole code points, decoded with
 * text::utf8CodePointAt, so white space outside ASCII is found and trimmed as in the UTF-16 path.
 * split copies each line from forEachLine into an owning record. viewsOfLine and viewsOfUtf8Line
 * return views into the caller's line, which must outlive them, and fromLine copies those views
 * and adds the lower-cased key.
 */
#include "SSHConfigLineRecord.h"

#include "common/TextRules.h"

namespace velmora {

namespace {

// The Unicode White_Space property; every such character is in the BMP.
bool isKeywordSeparator(QChar c) { return text::isWhitespaceOrNewline(c.unicode()); }

// Stops at the first code unit that is not horizontal white space, or at text.size() when only
// white space remains; a line break is not skipped.
qsizetype skippingHorizontalWhitespace(QStringView text, qsizetype from)
{
    while (from < text.size() && text::isWhitespace(text.at(from).unicode()))
        ++from;
    return from;
}

text::Utf8CodePoint codePointAt(QByteArrayView bytes, qsizetype at) { return text::utf8CodePointAt(bytes.data() + at); }

// The start of the code point that ends at `end`.
qsizetype codePointStartBefore(QByteArrayView text, qsizetype end)
{
    // Walks back over continuation bytes (10xxxxxx) until it reaches a lead byte; index 0 also
    // ends the walk.
    qsizetype start = end - 1;
    while (start > 0 && (uchar(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

qsizetype skippingHorizontalWhitespace(QByteArrayView text, qsizetype from)
{
    while (from < text.size()) {
        const text::Utf8CodePoint c = codePointAt(text, from);
        if (!text::isWhitespace(c.value))
            break;
        from += c.length;
    }
    return from;
}

QByteArrayView trimmedWhitespace(QByteArrayView text)
{
    const qsizetype start = skippingHorizontalWhitespace(text, 0);
    qsizetype end = text.size();
    while (end > start) {
        const uchar lastByte = uchar(text[end - 1]);
        // ASCII fast path: of the single-byte characters only space and TAB are trimmed, and any
        // other byte ends the trim.
        if (lastByte < 0x80) [[likely]] {
            if (lastByte != ' ' && lastByte != '\t')
                break;
            --end;
            continue;
        }
        // A byte of 0x80 or more is the last byte of a multi-byte character, so the whole code
        // point is decoded to test it; a line ending in U+3000 (three bytes) moves end back three
        // bytes.
        const qsizetype last = codePointStartBefore(text, end);
        if (!text::isWhitespace(codePointAt(text, last).value))
            break;
        end = last;
    }
    return text.sliced(start, end - start);
}

} // namespace

bool SSHConfigLineRecord::isTrivia(QByteArrayView content)
{
    const QByteArrayView trimmed = trimmedWhitespace(content);
    // The same rule as isBlank or isComment on the UTF-16 form: only white space may come before
    // the "#".
    return trimmed.isEmpty() || trimmed.front() == '#';
}

bool SSHConfigLineRecord::isBlank(QStringView content) { return text::trimmedWhitespace(content).isEmpty(); }

bool SSHConfigLineRecord::isComment(QStringView content)
{
    return text::trimmedWhitespace(content).startsWith(QLatin1Char('#'));
}

QList<SSHConfigLineRecord> SSHConfigLineRecord::split(const QString &text)
{
    QList<SSHConfigLineRecord> records;
    forEachLine(text, [&](const View &line) {
        records.append({ line.number, line.content.toString(), line.lineEnding.toString() });
    });
    return records;
}

std::optional<SSHConfigDirective> SSHConfigDirective::fromLine(QStringView content)
{
    const std::optional<Views> views = viewsOfLine(content);
    if (!views)
        return std::nullopt;
    const QString name = views->name.toString();
    return SSHConfigDirective { text::lowercased(name), name, views->value.toString() };
}

std::optional<SSHConfigDirective::Views> SSHConfigDirective::viewsOfLine(QStringView content)
{
    const QStringView line = text::trimmedWhitespace(content);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return std::nullopt;
    qsizetype end = 0;
    // The keyword runs to the first "=" or white space, line breaks included; every White_Space
    // character is one UTF-16 unit, so end + 1 steps over the whole separator.
    while (end < line.size() && line.at(end) != u'=' && !isKeywordSeparator(line.at(end)))
        ++end;
    // No keyword (the line starts with "=") or nothing after it (a lone keyword such as "Host")
    // gives no directive.
    if (end == 0 || end == line.size())
        return std::nullopt;
    qsizetype valueStart = end + 1;
    if (line.at(end) != u'=') {
        // "Port = 22": white space, then at most one "=".
        const qsizetype afterSpace = skippingHorizontalWhitespace(line, valueStart);
        if (afterSpace < line.size() && line.at(afterSpace) == u'=')
            valueStart = afterSpace + 1;
    }
    // "Port = 22" gives end 4, afterSpace 5 at "=", valueStart 6 and value "22"; "Port==22" keeps
    // the second "=" in the value "=22".
    const QStringView value = text::trimmedWhitespace(line.mid(valueStart));
    if (value.isEmpty())
        return std::nullopt;
    return Views { line.left(end), value };
}

std::optional<SSHConfigDirective::Utf8Views> SSHConfigDirective::viewsOfUtf8Line(QByteArrayView content)
{
    const QByteArrayView line = trimmedWhitespace(content);
    if (line.isEmpty() || line.front() == '#')
        return std::nullopt;
    qsizetype end = 0;
    while (end < line.size() && line[end] != '=') {
        const text::Utf8CodePoint c = codePointAt(line, end);
        if (text::isWhitespaceOrNewline(c.value))
            break;
        end += c.length;
    }
    if (end == 0 || end == line.size())
        return std::nullopt;
    // The separator may be a multi-byte space, so its encoded length is added rather than 1.
    qsizetype valueStart = end + codePointAt(line, end).length;
    if (line[end] != '=') {
        const qsizetype afterSpace = skippingHorizontalWhitespace(line, valueStart);
        if (afterSpace < line.size() && line[afterSpace] == '=')
            valueStart = afterSpace + 1;
    }
    // The line's end is trimmed already.
    const QByteArrayView value = line.sliced(skippingHorizontalWhitespace(line, valueStart));
    if (value.isEmpty())
        return std::nullopt;
    return Utf8Views { line.first(end), value };
}

} // namespace velmora
