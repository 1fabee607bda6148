#include "SSHConfigDocumentSnapshot.h"

#include "SSHConfigLineRecord.h"
#include "SSHConfigParser.h"
#include "SSHConfigWriter.h"

namespace velmora {

namespace {

constexpr QChar byteOrderMark(0xFEFF);

QStringView withoutLeadingSpacesAndTabs(QStringView content)
{
    qsizetype start = 0;
    while (start < content.size() && (content.at(start) == u' ' || content.at(start) == u'\t'))
        ++start;
    return content.mid(start);
}

QString joinedRawText(const QList<SSHConfigLineRecord> &lines, qsizetype from = 0, qsizetype count = -1)
{
    QString joined;
    for (const SSHConfigLineRecord &line : lines.mid(from, count))
        joined += line.rawText();
    return joined;
}

QString renderedSegments(const QList<SSHConfigDocumentSegment> &segments, bool normalizingHostIndentation,
                         const QString &propertyIndent)
{
    QString rendered;
    for (const SSHConfigDocumentSegment &segment : segments)
        segment.appendRenderedRawText(rendered, normalizingHostIndentation, propertyIndent);
    return rendered;
}

// Blank lines to put before an appended block so that one blank line parts it from the text
// before. Every line ending counts once, a CR LF too: counting its CR and LF apart would add two
// blank lines to a CR LF file at each append, and a later removal keeps them.
QString appendSeparator(const QString &current, const QString &lineEnding)
{
    if (current.isEmpty())
        return {};
    int trailingLineEndings = 0;
    for (qsizetype end = current.size(); end > 0 && trailingLineEndings < 2; ++trailingLineEndings) {
        if (current.at(end - 1) == u'\n')
            end -= end > 1 && current.at(end - 2) == u'\r' ? 2 : 1;
        else if (current.at(end - 1) == u'\r')
            end -= 1;
        else
            break;
    }
    if (trailingLineEndings >= 2)
        return {};
    return trailingLineEndings == 1 ? lineEnding : lineEnding + lineEnding;
}

SSHConfigHostBlockSnapshot hostBlock(const QString &renderedBlock, const QString &configPath)
{
    SSHConfigDocumentSnapshot parsed = SSHConfigParser::parseDocument(renderedBlock, configPath);
    if (parsed.hasByteOrderMark || parsed.segments.size() != 1 || !parsed.segments.first().hostBlock())
        throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound);
    return *parsed.segments.first().hostBlock();
}

QList<SSHConfigDocumentSegment> mergeAdjacentTextSegments(const QList<SSHConfigDocumentSegment> &segments)
{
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
        if (lastNonBlank == lines.rend()) {
            if (hostBefore && hostAfter)
                result = lines.isEmpty() ? QString() : lines.first().rawText();
            else if (hostBefore || hostAfter)
                result.clear();
        } else {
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
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const SSHConfigHostBlockSnapshot *block = segments.at(i).hostBlock();
        if (block && block->entry.host == entry.host && block->entry.sourceFingerprint == entry.sourceFingerprint)
            candidates.append(i);
    }
    if (candidates.size() > 1) {
        candidates.removeIf([&](qsizetype i) { return segments.at(i).hostBlock()->entry.lineNumber != entry.lineNumber; });
    }
    if (candidates.size() != 1)
        throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound);
    return candidates.first();
}

} // namespace

QString SSHConfigHostBlockSnapshot::normalizedRawText(const QString &propertyIndent) const
{
    QString normalized;
    appendNormalizedRawText(normalized, propertyIndent);
    return normalized;
}

void SSHConfigHostBlockSnapshot::appendNormalizedRawText(QString &target, const QString &propertyIndent) const
{
    SSHConfigLineRecord::forEachLine(rawText, [&](const SSHConfigLineRecord::View &line) {
        const auto directive =
            line.number == 1 || line.isTrivia() ? std::nullopt : SSHConfigDirective::fromLine(line.content);
        if (directive && directive->key != QLatin1String("host") && directive->key != QLatin1String("match")) {
            target += propertyIndent;
            target += withoutLeadingSpacesAndTabs(line.content);
        } else {
            target += line.content;
        }
        target += line.lineEnding;
    });
}

QString SSHConfigDocumentSegment::rawText() const
{
    if (const QString *text = verbatimText())
        return *text;
    return hostBlock()->rawText;
}

QString SSHConfigDocumentSegment::renderedRawText(bool normalizingHostIndentation, const QString &propertyIndent) const
{
    QString rendered;
    appendRenderedRawText(rendered, normalizingHostIndentation, propertyIndent);
    return rendered;
}

void SSHConfigDocumentSegment::appendRenderedRawText(QString &target, bool normalizingHostIndentation,
                                                     const QString &propertyIndent) const
{
    if (const SSHConfigHostBlockSnapshot *block = hostBlock(); block && normalizingHostIndentation)
        block->appendNormalizedRawText(target, propertyIndent);
    else
        target += rawText();
}

QList<SSHConfigEntry> SSHConfigDocumentSnapshot::entries() const
{
    QList<SSHConfigEntry> entries;
    entries.reserve(segments.size());
    for (const SSHConfigDocumentSegment &segment : segments) {
        if (const SSHConfigHostBlockSnapshot *block = segment.hostBlock())
            entries.append(block->entry);
    }
    return entries;
}

QString SSHConfigDocumentSnapshot::renderedContents(bool normalizingHostIndentation, const QString &propertyIndent) const
{
    const QString body = renderedSegments(segments, normalizingHostIndentation, propertyIndent);
    return hasByteOrderMark ? byteOrderMark + body : body;
}

SSHConfigDocumentSnapshot SSHConfigDocumentSnapshot::appendingHost(const QString &renderedBlock, const QString &configPath,
                                                                   const QString &lineEnding) const
{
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
    const QList<SSHConfigLineRecord> oldLines = SSHConfigLineRecord::split(segments.at(index).hostBlock()->rawText);
    for (const SSHConfigLineRecord &line : oldLines.mid(1)) {
        if (line.isComment())
            comments += line.rawText();
    }
    QList<SSHConfigDocumentSegment> replacement { SSHConfigDocumentSegment::host(block) };
    if (!comments.isEmpty()) {
        const QList<SSHConfigLineRecord> newLines = SSHConfigLineRecord::split(renderedBlock);
        const QString combined = newLines.first().rawText() + comments + joinedRawText(newLines, 1);
        // A block without properties cannot hold comments: they follow it as text then.
        replacement = SSHConfigParser::parseDocument(combined, configPath).segments;
    }

    SSHConfigDocumentSnapshot result = *this;
    result.segments.remove(index);
    for (qsizetype i = 0; i < replacement.size(); ++i)
        result.segments.insert(index + i, replacement.at(i));
    if (replacement.size() > 1)
        result.segments = mergeAdjacentTextSegments(result.segments);
    return result;
}

SSHConfigDocumentSnapshot SSHConfigDocumentSnapshot::removingHost(const SSHConfigEntry &entry) const
{
    const qsizetype index = matchingHostIndex(segments, entry);
    SSHConfigDocumentSnapshot result = *this;
    result.segments.remove(index);
    result.segments = normalizeWhitespaceOnlyTextSegments(mergeAdjacentTextSegments(result.segments));
    return result;
}

} // namespace velmora
