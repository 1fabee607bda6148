/*
 * Property checks for the SSH config engine, each returning an empty string on success or a
 * message naming the first rule that broke. They parse a text, confirm that rendering gives it
 * back and that the segment invariants hold, then exercise re-indenting, appending, removing and
 * replacing a Host block. Each result is compared with what re-parsing its rendered text yields.
 * Local helpers reduce entries to host, field names and values, optionally with fingerprints, so
 * checks can ignore ids and line numbers that depend on position; other helpers pick out comment
 * or non-blank lines and escape control characters for failure messages.
 */
#include "SSHConfigProperties.h"

#include "config/SSHConfigLineRecord.h"
#include "config/SSHConfigWriter.h"
#include "common/TextRules.h"

namespace velmora::test {

namespace {

// Keeps the content of each line for which the given SSHConfigLineRecord predicate returns wanted.
// Endings are dropped, so texts that differ only in line endings give equal lists.
QStringList linesWhere(const QString &text, bool (SSHConfigLineRecord::*test)() const, bool wanted)
{
    QStringList found;
    for (const SSHConfigLineRecord &line : SSHConfigLineRecord::split(text)) {
        if ((line.*test)() == wanted)
            found.append(line.content);
    }
    return found;
}

QStringList commentLines(const QString &text) { return linesWhere(text, &SSHConfigLineRecord::isComment, true); }
QStringList nonBlankLines(const QString &text) { return linesWhere(text, &SSHConfigLineRecord::isBlank, false); }

QString escaped(const QString &text)
{
    // CR, LF and tab are shown as backslash escapes, so a failure message can print the before and
    // after texts on single lines.
    QString out;
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QString shown(const QString &before, const QString &after)
{
    return QStringLiteral("\n  before: ") + escaped(before) + QStringLiteral("\n  after:  ") + escaped(after);
}

// What survives a reload: ids, line numbers and field ids follow from the position.
QStringList described(const QList<SSHConfigEntry> &entries, bool withFingerprint)
{
    // For example, host 'a' with Port 1 gives 'a|Host=a|Port=1', because the Host field comes
    // first; when asked, the fingerprint is added after '#'.
    QStringList out;
    for (const SSHConfigEntry &entry : entries) {
        QString line = entry.host();
        for (const SSHConfigField &field : entry.fields())
            line += QLatin1Char('|') + field.name + QLatin1Char('=') + field.value;
        out.append(withFingerprint ? line + QLatin1Char('#') + entry.sourceFingerprint() : line);
    }
    return out;
}

QStringList textSegments(const SSHConfigDocumentSnapshot &snapshot)
{
    // Collects the verbatim segments in order, so re-indenting can be checked to leave text
    // outside blocks alone.
    QStringList texts;
    for (const SSHConfigDocumentSegment &segment : snapshot.segments) {
        if (const QString *text = segment.verbatimText())
            texts.append(*text);
    }
    return texts;
}

QString invariantFailure(const SSHConfigDocumentSnapshot &snapshot)
{
    // Checks four things: no text segment is empty or next to another text segment, each block's
    // first line is a Host directive whose value matches a non-empty entry host, no block ends on
    // a blank or comment line, and entries match Host segments in number.
    qsizetype hostSegments = 0;
    for (qsizetype i = 0; i < snapshot.segments.size(); ++i) {
        const SSHConfigDocumentSegment &segment = snapshot.segments.at(i);
        if (const QString *text = segment.verbatimText()) {
            if (text->isEmpty())
                return QStringLiteral("empty text segment at %1").arg(i);
            if (i > 0 && snapshot.segments.at(i - 1).verbatimText())
                return QStringLiteral("adjacent text segments at %1").arg(i);
            continue;
        }
        ++hostSegments;
        const SSHConfigHostBlockSnapshot &block = *segment.hostBlock();
        const QList<SSHConfigLineRecord> lines = SSHConfigLineRecord::split(block.rawText());
        // A block with no lines has no first directive, so the check below returns before
        // lines.last() is reached.
        const auto first = lines.isEmpty() ? std::nullopt : SSHConfigDirective::fromLine(lines.first().content);
        if (!first || first->key != QLatin1String("host") || first->value != block.entry.host() || block.entry.host().isEmpty())
            return QStringLiteral("block %1 does not begin with its Host line").arg(i);
        if (lines.last().isTrivia())
            return QStringLiteral("block %1 ends with a blank or comment line").arg(i);
    }
    if (snapshot.entries().size() != hostSegments)
        return QStringLiteral("entries and host segments differ in number");
    return {};
}

} // namespace

QString parsedRoundTripFailure(const QString &text, const QString &configPath)
{
    const SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(text, configPath);
    if (snapshot.renderedContents() != text)
        return QStringLiteral("rendering does not give the text back");
    if (const QString failure = invariantFailure(snapshot); !failure.isEmpty())
        return failure;
    // Parsing under another path may change only the ids, so descriptions that include
    // fingerprints must still match.
    const SSHConfigDocumentSnapshot elsewhere = SSHConfigParser::parseDocument(text, configPath + QStringLiteral(".other"));
    if (described(elsewhere.entries(), true) != described(snapshot.entries(), true))
        return QStringLiteral("another config path changed more than the ids");
    return {};
}

QString reindentationFailure(const SSHConfigDocumentSnapshot &snapshot, const QString &configPath)
{
    // For both widths, re-indenting must be idempotent: re-indenting the reparsed output gives the
    // same text, the blocks keep their hosts, fields and values, and verbatim text and comments
    // stay the same.
    for (const QString &indent : { QStringLiteral("  "), QStringLiteral("    ") }) {
        const QString once = snapshot.renderedContents(true, indent);
        const SSHConfigDocumentSnapshot reparsed = SSHConfigParser::parseDocument(once, configPath);
        if (reparsed.renderedContents(true, indent) != once)
            return QStringLiteral("re-indenting twice differs from once");
        if (described(reparsed.entries(), false) != described(snapshot.entries(), false))
            return QStringLiteral("re-indenting changed the Host blocks");
        if (textSegments(reparsed) != textSegments(snapshot))
            return QStringLiteral("re-indenting changed text outside Host blocks");
        if (commentLines(once) != commentLines(snapshot.renderedContents()))
            return QStringLiteral("re-indenting changed a comment");
    }
    return {};
}

QString appendFailure(const SSHConfigDocumentSnapshot &snapshot, const SSHConfigHostSaveRequest &request,
                      const QString &configPath)
{
    const QString before = snapshot.renderedContents();
    // The block is rendered with the ending the existing text prefers, and appendingHost receives
    // the same ending.
    const QString lineEnding = text::preferredLineEnding(before);
    const QString block = SSHConfigWriter::renderedEntry(request, lineEnding, SSHConfigHostPropertyIndentation::twoSpaces);
    const SSHConfigDocumentSnapshot appended = snapshot.appendingHost(block, configPath, lineEnding);
    // Parsing the block on its own gives the entry expected at the end of the list.
    const SSHConfigEntry added = SSHConfigParser::parseDocument(block, configPath).entries().value(0);
    if (appended.entries() != snapshot.entries() + QList<SSHConfigEntry> { added })
        return QStringLiteral("appending did not add exactly the one block");
    const QString after = appended.renderedContents();
    // The old text must stay a prefix and the block must end the file, so appending may add only
    // separator text and the block.
    if (!after.startsWith(before) || !after.endsWith(block))
        return QStringLiteral("appending changed the text before the block");
    const QList<SSHConfigEntry> reloaded = SSHConfigParser::parseDocument(after, configPath).entries();
    if (described(reloaded, false) != described(appended.entries(), false))
        return QStringLiteral("the appended file reads back differently");
    return {};
}

QString removalFailure(const SSHConfigDocumentSnapshot &snapshot, qsizetype entryIndex)
{
    // The expected entries are the old list minus the one at entryIndex, which must be a valid
    // index.
    QList<SSHConfigEntry> expected = snapshot.entries();
    const SSHConfigEntry removed = expected.takeAt(entryIndex);
    const SSHConfigDocumentSnapshot after = snapshot.removingHost(removed);
    if (after.entries() != expected)
        return QStringLiteral("removing changed another block");
    QString withoutBlock;
    // Rebuilds the file without the removed block's raw text, as the reference for the lines that
    // should survive.
    for (const SSHConfigDocumentSegment &segment : snapshot.segments) {
        const SSHConfigHostBlockSnapshot *block = segment.hostBlock();
        if (!block || block->entry != removed)
            withoutBlock += segment.rawText();
    }
    SSHConfigDocumentSnapshot body = after;
    // The mark is cleared on a copy so that only lines are compared here; the mark itself is
    // checked separately below.
    body.hasByteOrderMark = false;
    // Blank lines are left out of this comparison, so removal may add or drop blank lines around
    // the block.
    if (nonBlankLines(body.renderedContents()) != nonBlankLines(withoutBlock))
        return QStringLiteral("removing lost or changed a line outside the block") + shown(withoutBlock, body.renderedContents());
    if (after.hasByteOrderMark != snapshot.hasByteOrderMark)
        return QStringLiteral("removing lost the byte-order mark");
    const QString rendered = after.renderedContents();
    // Not the fingerprints: in a file mixing CR and LF endings, a CR before a removed block and
    // an empty LF line after it read back as one CR LF ending.
    const QStringList reloaded = described(SSHConfigParser::parseDocument(rendered, {}).entries(), false);
    // The text is parsed with an empty path because ids are not part of the descriptions.
    if (reloaded != described(expected, false))
        return QStringLiteral("the file after removing reads back differently")
            + shown(snapshot.renderedContents(), rendered);
    return {};
}

QString replacementFailure(const SSHConfigDocumentSnapshot &snapshot, qsizetype entryIndex,
                           const SSHConfigHostSaveRequest &request, const QString &configPath)
{
    const QString before = snapshot.renderedContents();
    const QString lineEnding = text::preferredLineEnding(before);
    const QString block = SSHConfigWriter::renderedEntry(request, lineEnding, SSHConfigHostPropertyIndentation::fourSpaces);
    const QList<SSHConfigEntry> entries = snapshot.entries();
    // entryIndex must be a valid index into entries.
    const SSHConfigDocumentSnapshot after = snapshot.replacingHost(entries.at(entryIndex), block, configPath);
    QList<SSHConfigEntry> changed = after.entries();
    const QString newHost = SSHConfigParser::parseDocument(block, configPath).entries().value(0).host();
    if (changed.size() != entries.size() || changed.at(entryIndex).host() != newHost)
        return QStringLiteral("replacing did not put the new block in the old one's place");
    // Putting the old entry back in the replaced slot makes the comparison cover only the other
    // blocks.
    changed[entryIndex] = entries.at(entryIndex);
    if (changed != entries)
        return QStringLiteral("replacing changed another block");
    const QString rendered = after.renderedContents();
    // Every comment line, including any inside the replaced block, must come out with the same
    // text and in the same order.
    if (commentLines(rendered) != commentLines(before))
        return QStringLiteral("replacing lost or moved a comment");
    // After reloading, only the number of entries is checked.
    if (SSHConfigParser::parseDocument(rendered, configPath).entries().size() != entries.size())
        return QStringLiteral("the file after replacing reads back differently");
    return {};
}

} // namespace velmora::test
