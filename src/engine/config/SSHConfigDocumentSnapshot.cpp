/*
 * Holds an SSH config as ordered segments (verbatim text and parsed Host blocks), renders them
 * back to text or UTF-8, and derives edited copies. Rendering concatenates the segment bytes,
 * optionally re-indenting block directives, and adds the byte-order mark in front. Appending,
 * replacing and removing each copy the snapshot and reparse the new block text, and they find the
 * old block through matchingHostIndex. Replacement and removal then merge neighbouring text
 * segments, and removal also tidies the blank lines beside blocks.
 */
#include "SSHConfigDocumentSnapshot.h"

#include "SSHConfigLineRecord.h"
#include "SSHConfigParser.h"
#include "SSHConfigWriter.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr QChar byteOrderMark(0xFEFF);
constexpr QByteArrayView utf8ByteOrderMark("\xEF\xBB\xBF");

// Text between blocks is mostly ASCII, most often a single line break.
void appendUtf8(QByteArray &target, const QString &text)
{
    // All-ASCII text equals its UTF-8 bytes, so it is appended char by char without building a
    // temporary QByteArray.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (const QChar c : text)
            target.append(char(c.unicode()));
    } else {
        target.append(text.toUtf8());
    }
}

// A count of -1 takes every line from from to the end, as QList::mid does.
QString joinedRawText(const QList<SSHConfigLineRecord> &lines, qsizetype from = 0, qsizetype count = -1)
{
    QString joined;
    for (const SSHConfigLineRecord &line : lines.mid(from, count))
        joined += line.rawText();
    return joined;
}

QByteArray renderedSegments(const QList<SSHConfigDocumentSegment> &segments, bool normalizingHostIndentation,
                            const QString &propertyIndent)
{
    const QByteArray indent = propertyIndent.toUtf8();
    // Block sizes are UTF-8 bytes while text sizes are UTF-16 units, so the total is only a
    // reservation hint, not an exact size.
    qsizetype size = 0;
    for (const SSHConfigDocumentSegment &segment : segments) {
        const SSHConfigHostBlockSnapshot *block = segment.hostBlock();
        size += block ? block->entry.rawUtf8().size() : segment.verbatimText()->size();
    }
    QByteArray rendered;
    // Room for indentation that grows by a few characters on some lines.
    rendered.reserve(size + size / 8);
    for (const SSHConfigDocumentSegment &segment : segments)
        segment.appendRenderedRawText(rendered, normalizingHostIndentation, indent);
    return rendered;
}

// Blank lines to put before an appended block so that one blank line parts it from the text
// before. Every line ending counts once, a CR LF too: counting its CR and LF apart would add two
// blank lines to a CR LF file at each append, and a later removal keeps them.
QString appendSeparator(QByteArrayView current, const QString &lineEnding)
{
    if (current.isEmpty())
        return {};
    int trailingLineEndings = 0;
    // Counts up to two trailing line endings, treating CR LF, a lone LF and a lone CR each as one.
    // For "Host a\r\n" the CR LF counts once and 'a' stops the walk, giving 1, so one line ending
    // is returned.
    for (qsizetype end = current.size(); end > 0 && trailingLineEndings < 2; ++trailingLineEndings) {
        if (current[end - 1] == '\n')
            end -= end > 1 && current[end - 2] == '\r' ? 2 : 1;
        else if (current[end - 1] == '\r')
            end -= 1;
        else
            break;
    }
    // Two trailing endings already leave a blank line. With none, the first returned ending
    // finishes the last line and the second makes the blank one.
    if (trailingLineEndings >= 2)
        return {};
    return trailingLineEndings == 1 ? lineEnding : lineEnding + lineEnding;
}

SSHConfigHostBlockSnapshot hostBlock(const QString &renderedBlock, const QString &configPath)
{
    // Reparsing gives the new block the same records as a loaded one. A byte-order mark, extra
    // text or a second block means the text is not exactly one block.
    SSHConfigDocumentSnapshot parsed = SSHConfigParser::parseDocument(renderedBlock, configPath);
    if (parsed.hasByteOrderMark || parsed.segments.size() != 1 || !parsed.segments.first().hostBlock())
        throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound);
    return *parsed.segments.first().hostBlock();
}

QList<SSHConfigDocumentSegment> mergeAdjacentTextSegments(const QList<SSHConfigDocumentSegment> &segments)
{
    // Joins each run of consecutive text segments into one, so the text between two blocks is
    // handled as a whole.
    QList<SSHConfigDocumentSegment> merged;
    for (const SSHConfigDocumentSegment &segment : segments) {
        const QString *text = segment.verbatimText();
        const QString *previous = merged.isEmpty() ? nullptr : merged.last().verbatimText();
        if (text && previous)
            merged.last() = SSHConfigDocumentSegment::text(*previous + *text);
        else
            merged.append(segment);
    }
    return merged;
}

// Tidies the blank lines beside Host blocks: none at the very start or end, one between two
// blocks, and at most one between other text and the next block.
QList<SSHConfigDocumentSegment> normalizeWhitespaceOnlyTextSegments(const QList<SSHConfigDocumentSegment> &segments)
{
    QList<SSHConfigDocumentSegment> normalized;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString *text = segments.at(i).verbatimText();
        if (!text) {
            normalized.append(segments.at(i));
            continue;
        }
        const bool hostBefore = i > 0 && segments.at(i - 1).hostBlock();
        const bool hostAfter = i + 1 < segments.size() && segments.at(i + 1).hostBlock();
        const QList<SSHConfigLineRecord> lines = SSHConfigLineRecord::split(*text);
        const auto lastNonBlank = std::find_if(lines.rbegin(), lines.rend(), [](const auto &line) { return !line.isBlank(); });
        QString result = *text;
        // When all lines are blank, only the first blank line stays between two blocks, none stays
        // at the start or end of the file, and text with no block beside it is kept.
        if (lastNonBlank == lines.rend()) {
            if (hostBefore && hostAfter)
                result = lines.isEmpty() ? QString() : lines.first().rawText();
            else if (hostBefore || hostAfter)
                result.clear();
        } else {
            // Before a block, two or more blank lines after the last non-blank one shrink to one.
            // For "# c\n\n\n\n" kept is 1, so "# c\n\n" remains.
            const qsizetype kept = lines.rend() - lastNonBlank; // lines up to the last non-blank one
            if (hostAfter && lines.size() - kept >= 2)
                result = joinedRawText(lines, 0, kept + 1);
        }
        normalized.append(SSHConfigDocumentSegment::text(result));
    }
    return normalized;
}

// The position of the entry's block: same pattern list and same text, and the line number when
// identical blocks would otherwise be confused.
qsizetype matchingHostIndex(const QList<SSHConfigDocumentSegment> &segments, const SSHConfigEntry &entry)
{
    // The same text means the same pattern list too.
    const QByteArrayView text = entry.rawUtf8();
    // A null entry, or one whose text is no longer in the file, gives no candidate.
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const SSHConfigHostBlockSnapshot *block = segments.at(i).hostBlock();
        if (block && !entry.isNull() && block->entry.rawUtf8() == text)
            candidates.append(i);
    }
    // The line number only separates identical blocks; a block with unique text matches even when
    // the entry's line number is stale.
    if (candidates.size() > 1) {
        candidates.removeIf([&](qsizetype i) { return segments.at(i).hostBlock()->entry.lineNumber() != entry.lineNumber(); });
    }
    // Zero candidates and several candidates both throw, so an edit never lands on a guessed
    // block.
    if (candidates.size() != 1)
        throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound);
    return candidates.first();
}

} // namespace

QString SSHConfigHostBlockSnapshot::normalizedRawText(const QString &propertyIndent) const
{
    QByteArray normalized;
    appendNormalizedRawText(normalized, propertyIndent.toUtf8());
    return utf8Text(normalized);
}

void SSHConfigHostBlockSnapshot::appendNormalizedRawText(QByteArray &target, QByteArrayView propertyIndent) const
{
    entry.appendIndentedUtf8(target, propertyIndent);
}

QString SSHConfigDocumentSegment::rawText() const
{
    if (const QString *text = verbatimText())
        return *text;
    return hostBlock()->rawText();
}

QString SSHConfigDocumentSegment::renderedRawText(bool normalizingHostIndentation, const QString &propertyIndent) const
{
    QByteArray rendered;
    appendRenderedRawText(rendered, normalizingHostIndentation, propertyIndent.toUtf8());
    return utf8Text(rendered);
}

void SSHConfigDocumentSegment::appendRenderedRawText(QByteArray &target, bool normalizingHostIndentation,
                                                     QByteArrayView propertyIndent) const
{
    // Without normalization a block adds its parsed bytes unchanged, which keeps an unedited
    // document byte-identical.
    if (const SSHConfigHostBlockSnapshot *block = hostBlock()) {
        if (normalizingHostIndentation)
            block->appendNormalizedRawText(target, propertyIndent);
        else
            target += block->entry.rawUtf8();
    } else {
        appendUtf8(target, *verbatimText());
    }
}

QList<SSHConfigEntry> SSHConfigDocumentSnapshot::entries() const
{
    QList<SSHConfigEntry> entries;
    // One entry per segment is an upper bound, since text segments are skipped.
    entries.reserve(segments.size());
    for (const SSHConfigDocumentSegment &segment : segments) {
        if (const SSHConfigHostBlockSnapshot *block = segment.hostBlock())
            entries.append(block->entry);
    }
    return entries;
}

QString SSHConfigDocumentSnapshot::renderedContents(bool normalizingHostIndentation, const QString &propertyIndent) const
{
    // The byte-order mark is added outside the segments, so segment text never carries it.
    const QString body = utf8Text(renderedSegments(segments, normalizingHostIndentation, propertyIndent));
    return hasByteOrderMark ? byteOrderMark + body : body;
}

QByteArray SSHConfigDocumentSnapshot::renderedUtf8(bool normalizingHostIndentation, const QString &propertyIndent) const
{
    QByteArray rendered = renderedSegments(segments, normalizingHostIndentation, propertyIndent);
    if (hasByteOrderMark)
        rendered.prepend(utf8ByteOrderMark);
    return rendered;
}

SSHConfigDocumentSnapshot SSHConfigDocumentSnapshot::appendingHost(const QString &renderedBlock, const QString &configPath,
                                                                   const QString &lineEnding) const
{
    // The new text is validated before this document is examined, so a bad rendering throws first.
    SSHConfigHostBlockSnapshot block = hostBlock(renderedBlock, configPath);
    // The byte-order mark is not part of the text the separator follows.
    const QString separator = appendSeparator(renderedSegments(segments, false, {}), lineEnding);
    SSHConfigDocumentSnapshot result = *this;
    if (!separator.isEmpty())
        result.segments.append(SSHConfigDocumentSegment::text(separator));
    result.segments.append(SSHConfigDocumentSegment::host(std::move(block)));
    return result;
}

SSHConfigDocumentSnapshot SSHConfigDocumentSnapshot::replacingHost(const SSHConfigEntry &entry, const QString &renderedBlock,
                                                                   const QString &configPath) const
{
    const SSHConfigHostBlockSnapshot block = hostBlock(renderedBlock, configPath);
    const qsizetype index = matchingHostIndex(segments, entry);

    // The editor shows no comments, so those inside the old block move to the top of the new one
    // instead of being lost.
    QString comments;
    // Skips the Host line and collects only the comment lines between directives, since a block's
    // text ends before any trailing comments.
    const QList<SSHConfigLineRecord> oldLines = SSHConfigLineRecord::split(segments.at(index).hostBlock()->rawText());
    for (const SSHConfigLineRecord &line : oldLines.mid(1)) {
        if (line.isComment())
            comments += line.rawText();
    }
    QList<SSHConfigDocumentSegment> replacement { SSHConfigDocumentSegment::host(block) };
    if (!comments.isEmpty()) {
        const QList<SSHConfigLineRecord> newLines = SSHConfigLineRecord::split(renderedBlock);
        // For an old block "Host a\n# n\n  User b\n" and a new one "Host a\n  User c\n", the
        // combined text is "Host a\n# n\n  User c\n", which reparses to one block.
        const QString combined = newLines.first().rawText() + comments + joinedRawText(newLines, 1);
        // A block without properties cannot hold comments: they follow it as text then.
        replacement = SSHConfigParser::parseDocument(combined, configPath).segments;
    }

    SSHConfigDocumentSnapshot result = *this;
    result.segments.remove(index);
    for (qsizetype i = 0; i < replacement.size(); ++i)
        result.segments.insert(index + i, replacement.at(i));
    // Text produced by the reparse may now border existing text, so the neighbours are joined.
    if (replacement.size() > 1)
        result.segments = mergeAdjacentTextSegments(result.segments);
    return result;
}

int SSHConfigDocumentSnapshot::firstLineOf(const SSHConfigEntry &entry) const
{
    const qsizetype index = matchingHostIndex(segments, entry);
    qsizetype lineFeeds = 0;
    for (const SSHConfigDocumentSegment &segment : segments.first(index)) {
        if (const SSHConfigHostBlockSnapshot *block = segment.hostBlock()) {
            const QByteArrayView text = block->entry.rawUtf8();
            lineFeeds += std::count(text.begin(), text.end(), '\n');
        } else {
            lineFeeds += segment.verbatimText()->count(QLatin1Char('\n'));
        }
    }
    return int(lineFeeds) + 1;
}

SSHConfigDocumentSnapshot SSHConfigDocumentSnapshot::removingHost(const SSHConfigEntry &entry) const
{
    const qsizetype index = matchingHostIndex(segments, entry);
    SSHConfigDocumentSnapshot result = *this;
    // Removal leaves the text before and after the block adjacent. After merging, blank lines are
    // tidied beside every block, not only here.
    result.segments.remove(index);
    result.segments = normalizeWhitespaceOnlyTextSegments(mergeAdjacentTextSegments(result.segments));
    return result;
}

} // namespace velmora
