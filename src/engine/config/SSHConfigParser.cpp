#include "SSHConfigParser.h"

#include "SSHConfigLineRecord.h"
#include "common/Parallel.h"
#include "common/Sha256.h"
#include "common/TextRules.h"

#include <QStringBuilder>

#include <charconv>
#include <unordered_map>
#include <vector>

namespace velmora::SSHConfigParser {

namespace {

constexpr QChar byteOrderMark(0xFEFF);
// Below this, handing blocks to other threads costs more than building them here.
constexpr size_t blocksBuiltInParallel = 256;

// A keyword as written and lower-cased. A file repeats a few dozen keywords on every line, so
// each spelling is stored once and shared by all its lines.
struct Keyword {
    QString name;
    QString key;
};

class KeywordSpellings {
public:
    const Keyword &keyword(QStringView name)
    {
        auto found = known_.find(name);
        if (found == known_.end()) {
            const QString written = name.toString();
            found = known_.emplace(written, Keyword { written, text::lowercased(written) }).first;
        }
        return found->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView text) const noexcept { return qHash(text); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    std::unordered_map<QString, Keyword, Hash, Equal> known_;
};

// Decimal digits followed by ":", without a string of their own.
class NumberPrefix {
public:
    explicit NumberPrefix(qsizetype number)
    {
        const auto result = std::to_chars(std::begin(digits_), std::end(digits_) - 1, number);
        *result.ptr = ':';
        size_ = result.ptr + 1 - digits_;
    }
    [[nodiscard]] QLatin1String text() const { return QLatin1String(digits_, size_); }

private:
    char digits_[24];
    qsizetype size_;
};

struct Directive {
    const Keyword *keyword;
    QStringView value;
};

// Where a Host block lies in the text. Each block is a contiguous run of lines: the Host line,
// then every line up to the last that is neither blank nor a comment.
struct BlockLayout {
    int lineNumber = 0;
    QStringView host;
    qsizetype start = 0;
    qsizetype end = 0;
    size_t firstDirective = 0; // in the document's list of directives
    size_t directiveCount = 0;
};

// The entry and text of one block, apart from every other block, so that the blocks of a large
// file are built on several threads.
SSHConfigHostBlockSnapshot builtBlock(const BlockLayout &layout, const std::vector<Directive> &directives,
                                      QStringView body, const QString &configPath)
{
    SSHConfigHostBlockSnapshot block;
    block.rawText = body.mid(layout.start, layout.end - layout.start).toString();
    SSHConfigEntry &entry = block.entry;
    const NumberPrefix line(layout.lineNumber);
    entry.host = layout.host.toString();
    entry.id = configPath % QLatin1Char(':') % line.text() % entry.host;
    entry.lineNumber = layout.lineNumber;
    entry.fields.reserve(qsizetype(layout.directiveCount) + 1);
    entry.fields.append(
        { line.text() % QLatin1String("host"), QStringLiteral("Host"), entry.host, QStringLiteral("host") });
    for (size_t i = 0; i < layout.directiveCount; ++i) {
        const Directive &directive = directives[layout.firstDirective + i];
        const Keyword &keyword = *directive.keyword;
        // "<line>:<field index>:<key>"
        entry.fields.append({ line.text() % NumberPrefix(qsizetype(i) + 1).text() % keyword.key, keyword.name,
                              directive.value.toString(), keyword.key });
    }
    entry.sourceFingerprint = hexText(sha256(block.rawText.toUtf8()));
    return block;
}

} // namespace

SSHConfigDocumentSnapshot parseDocument(const QString &text, const QString &configPath)
{
    SSHConfigDocumentSnapshot document;
    document.hasByteOrderMark = text.startsWith(byteOrderMark);
    const QStringView body = QStringView(text).mid(document.hasByteOrderMark ? 1 : 0);

    // One pass over the lines finds the blocks; blank and comment lines count for a block only
    // once a directive follows them, so that those after its last directive go to the text after it.
    KeywordSpellings spellings;
    std::vector<BlockLayout> layouts;
    std::vector<Directive> directives;
    bool inBlock = false;
    SSHConfigLineRecord::forEachLine(body, [&](const SSHConfigLineRecord::View &line) {
        const std::optional<SSHConfigDirective::Views> directive = SSHConfigDirective::viewsOfLine(line.content);
        const Keyword *keyword = directive ? &spellings.keyword(directive->name) : nullptr;
        const bool isHost = keyword && keyword->key == QLatin1String("host");
        if (inBlock && keyword && (isHost || keyword->key == QLatin1String("match")))
            inBlock = false;
        if (!inBlock) {
            // A Host line's value is never empty, so every block has its pattern list.
            if (isHost) {
                layouts.push_back({ line.number, directive->value, line.start, line.end(), directives.size(), 0 });
                inBlock = true;
            }
        } else if (keyword || !line.isTrivia()) {
            BlockLayout &layout = layouts.back();
            layout.end = line.end();
            if (keyword) {
                directives.push_back({ keyword, directive->value });
                ++layout.directiveCount;
            }
        }
    });

    struct Built {
        const BlockLayout *layout;
        SSHConfigHostBlockSnapshot block;
    };
    std::vector<Built> built;
    built.reserve(layouts.size());
    for (const BlockLayout &layout : layouts)
        built.push_back({ &layout, {} });
    const auto build = [&](Built &item) { item.block = builtBlock(*item.layout, directives, body, configPath); };
    forEachInParallelFrom(blocksBuiltInParallel, built, build);
    // Every block holds its values now; the list of all of them goes before the segments are made.
    std::vector<Directive>().swap(directives);

    QList<SSHConfigDocumentSegment> &segments = document.segments;
    segments.reserve(qsizetype(2 * built.size() + 1));
    qsizetype textStart = 0;
    const auto appendText = [&](qsizetype end) {
        const QStringView text = body.mid(textStart, end - textStart);
        // Most text between blocks is one line break: a literal, shared rather than allocated each time.
        if (text == u"\n")
            segments.append(SSHConfigDocumentSegment::text(QStringLiteral("\n")));
        else if (!text.isEmpty())
            segments.append(SSHConfigDocumentSegment::text(text.toString()));
    };
    for (Built &item : built) {
        appendText(item.layout->start);
        segments.append(SSHConfigDocumentSegment::host(std::move(item.block)));
        textStart = item.layout->end;
    }
    appendText(body.size());
    return document;
}

} // namespace velmora::SSHConfigParser
