#include "SSHKnownHostsParser.h"

#include "common/Parallel.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"


#include <cstring>
#include <vector>

namespace velmora::SSHKnownHostsParser {

namespace {

using Span = SSHKnownHostEntry::Span;

// The bytes of one character of valid UTF-8 starting with this byte.
int sequenceLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The byte length of the white space or line break character at `at`, or 0 for any other.
int whitespaceLength(const char *at)
{
    const text::Utf8CodePoint c = text::utf8CodePointAt(at);
    return text::isWhitespaceOrNewline(c.value) ? c.length : 0;
}

// A run of characters between white space: what the reader calls a field.
struct Token {
    qsizetype start = 0;
    qsizetype end = 0;
};

// One known_hosts file, or one chunk of it, read into the slots of its entries: the entry of line
// n goes to slot n - 1, so chunks read on several threads fill one list without copying.
class LineReader {
public:
    LineReader(const QByteArray &bytes, SSHKnownHostEntry *entrySlots)
        : source_(std::make_shared<const QByteArray>(bytes))
        , data_(bytes.constData())
        , entrySlots_(entrySlots)
    {
    }

    // [start, end) holds a line's text without its ending.
    void read(qsizetype start, qsizetype end, qint64 lineNumber)
    {
        // Trim white space and line breaks of any script at both ends.
        qsizetype begin = start;
        while (begin < end) {
            const int length = whitespaceLength(data_ + begin);
            if (length == 0)
                break;
            begin += length;
        }
        qsizetype finish = end;
        while (finish > begin) {
            qsizetype last = finish - 1;
            while ((static_cast<unsigned char>(data_[last]) & 0xC0) == 0x80)
                --last;
            if (whitespaceLength(data_ + last) != finish - last)
                break;
            finish = last;
        }
        if (begin == finish || data_[begin] == '#')
            return;

        // The marker, hosts, type and key, and the first comment field; the comment runs on to
        // the end of the last field.
        Token tokens[5];
        int count = 0;
        qsizetype lastEnd = begin;
        int lastIrregularSeparator = -1; // the token after the last separator that is not one space
        qsizetype at = begin;
        while (at < finish) {
            const qsizetype tokenStart = at;
            while (at < finish && whitespaceLength(data_ + at) == 0)
                at += sequenceLength(static_cast<unsigned char>(data_[at]));
            if (count < 5)
                tokens[count] = { tokenStart, at };
            ++count;
            lastEnd = at;
            const qsizetype separatorStart = at;
            while (at < finish) {
                const int length = whitespaceLength(data_ + at);
                if (length == 0)
                    break;
                at += length;
            }
            if (at < finish && (at - separatorStart != 1 || data_[separatorStart] != ' '))
                lastIrregularSeparator = count;
        }
        const int first = data_[tokens[0].start] == '@' ? 1 : 0;
        if (count - first < 3)
            return;
        const Token key = tokens[first + 2];
        if (!decodeBase64Strict(QByteArrayView(data_ + key.start, key.end - key.start), decodedKey_))
            return;

        const auto spanOf = [](qsizetype from, qsizetype to) { return Span { qint32(from), qint32(to - from) }; };
        SSHKnownHostEntry::LineSpans spans;
        spans.rawLine = spanOf(start, end);
        if (first == 1)
            spans.marker = spanOf(tokens[0].start, tokens[0].end);
        spans.hosts = spanOf(tokens[first].start, tokens[first].end);
        spans.keyType = spanOf(tokens[first + 1].start, tokens[first + 1].end);
        spans.publicKeyBase64 = spanOf(key.start, key.end);
        const Sha256Digest digest = sha256(decodedKey_);
        SSHKnownHostEntry &slot = entrySlots_[lineNumber - 1];
        if (count == first + 3) {
            slot = SSHKnownHostEntry(source_, lineNumber, spans, digest);
            return;
        }
        const qsizetype commentStart = tokens[first + 3].start;
        spans.comment = spanOf(commentStart, lastEnd);
        if (lastIrregularSeparator <= first + 3) {
            slot = SSHKnownHostEntry(source_, lineNumber, spans, digest);
            return;
        }
        // Runs of spaces or tabs inside the comment read as one space, so this rare line keeps
        // bytes of its own: the line, then the comment as it reads.
        QByteArray own(data_ + start, end - start);
        const qsizetype joinedStart = own.size();
        for (qsizetype i = commentStart; i < lastEnd;) {
            if (whitespaceLength(data_ + i) > 0) {
                own += ' ';
                while (const int length = whitespaceLength(data_ + i))
                    i += length;
            } else {
                const int length = sequenceLength(static_cast<unsigned char>(data_[i]));
                own.append(data_ + i, length);
                i += length;
            }
        }
        for (Span *span : { &spans.rawLine, &spans.marker, &spans.hosts, &spans.keyType, &spans.publicKeyBase64 })
            span->start -= qint32(start);
        spans.comment = spanOf(joinedStart, own.size());
        slot = SSHKnownHostEntry(std::make_shared<const QByteArray>(std::move(own)), lineNumber, spans, digest);
    }

private:
    std::shared_ptr<const QByteArray> source_;
    const char *data_;
    SSHKnownHostEntry *entrySlots_;
    QByteArray decodedKey_; // reused for every key of the chunk
};

// Lines end at LF, CR LF or a lone CR. A chunk ends just after an LF, so no CR LF and no
// character is ever cut in two.
struct Chunk {
    qsizetype start = 0;
    qsizetype end = 0;
    bool isValidUtf8 = false;
    qint64 lineBreaks = 0;
    qint64 firstLine = 1;
};

std::vector<Chunk> chunksOf(QByteArrayView bytes, qsizetype chunkBytes)
{
    std::vector<Chunk> chunks;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.size();
        if (bytes.size() - start > chunkBytes) {
            const qsizetype lineFeed = bytes.indexOf('\n', start + chunkBytes - 1);
            end = lineFeed < 0 ? bytes.size() : lineFeed + 1;
        }
        chunks.push_back({ start, end });
        start = end;
    }
    return chunks;
}

qint64 lineBreaksIn(QByteArrayView bytes)
{
    qint64 breaks = std::count(bytes.begin(), bytes.end(), '\n');
    if (!bytes.contains('\r'))
        return breaks;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n'))
            ++breaks;
    }
    return breaks;
}

// Each line of the chunk, its ending left out.
template<typename Visit>
void forEachLine(QByteArrayView bytes, const Chunk &chunk, Visit visit)
{
    const char *data = bytes.data();
    qint64 lineNumber = chunk.firstLine;
    qsizetype start = chunk.start;
    while (start < chunk.end) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(data + start, '\n', size_t(chunk.end - start)));
        const qsizetype lineFeedAt = lineFeed ? lineFeed - data : chunk.end;
        const auto *carriageReturn = static_cast<const char *>(std::memchr(data + start, '\r', size_t(lineFeedAt - start)));
        const qsizetype end = carriageReturn ? carriageReturn - data : lineFeedAt;
        visit(start, end, lineNumber++);
        if (end == chunk.end)
            break;
        start = end + (data[end] == '\r' && end + 1 < chunk.end && data[end + 1] == '\n' ? 2 : 1);
    }
}

} // namespace

std::optional<QList<SSHKnownHostEntry>> parse(const QByteArray &utf8, qsizetype chunkBytes)
{
    const QByteArrayView bytes(utf8);
    std::vector<Chunk> chunks = chunksOf(bytes, std::max<qsizetype>(chunkBytes, 1));
    forEachInParallelFrom(2, chunks, [bytes](Chunk &chunk) {
        const QByteArrayView text = bytes.sliced(chunk.start, chunk.end - chunk.start);
        chunk.isValidUtf8 = text.isValidUtf8();
        chunk.lineBreaks = lineBreaksIn(text);
    });
    qint64 lines = 1; // the text after the last line break is a line too, if only an empty one
    for (Chunk &chunk : chunks) {
        if (!chunk.isValidUtf8)
            return std::nullopt;
        chunk.firstLine = lines;
        lines += chunk.lineBreaks;
    }

    // A slot per line; those of lines that are no entry stay empty and are dropped below.
    QList<SSHKnownHostEntry> entries(lines);
    SSHKnownHostEntry *entrySlots = entries.data();
    forEachInParallelFrom(2, chunks, [&utf8, bytes, entrySlots](const Chunk &chunk) {
        LineReader reader(utf8, entrySlots);
        forEachLine(bytes, chunk, [&reader](qsizetype start, qsizetype end, qint64 lineNumber) {
            reader.read(start, end, lineNumber);
        });
    });
    entries.removeIf([](const SSHKnownHostEntry &entry) { return entry.lineNumber() == 0; });
    // Moving every entry costs more than a few empty slots; a file of mostly comments gives them back.
    if (entries.size() < lines / 2)
        entries.squeeze();
    return entries;
}

} // namespace velmora::SSHKnownHostsParser
