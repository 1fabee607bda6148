#include "SSHConfigParser.h"

#include "SSHConfigLineRecord.h"
#include "SSHConfigText.h"
#include "common/TextRules.h"

#include <algorithm>
#include <unordered_map>

namespace velmora::SSHConfigParser {

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

// Each spelling of a keyword gets one entry in the text's keyword list.
class KeywordSpellings {
public:
    explicit KeywordSpellings(std::vector<detail::SSHConfigKeyword> &keywords)
        : keywords_(keywords)
    {
    }

    // The name must stay where it is while this table is used: it is kept as a view.
    quint32 index(QByteArrayView name)
    {
        auto found = known_.find(name);
        if (found == known_.end()) {
            const QString written = QString::fromUtf8(name);
            keywords_.push_back({ written, text::lowercased(written) });
            found = known_.emplace(name, quint32(keywords_.size() - 1)).first;
        }
        return found->second;
    }

private:
    struct Hash {
        size_t operator()(QByteArrayView text) const noexcept { return qHash(text); }
    };
    std::vector<detail::SSHConfigKeyword> &keywords_;
    std::unordered_map<QByteArrayView, quint32, Hash> known_;
};

} // namespace

SSHConfigDocumentSnapshot parseDocument(const QString &text, const QString &configPath)
{
    return parseUtf8Document(text.toUtf8(), configPath);
}

SSHConfigDocumentSnapshot parseUtf8Document(QByteArray bytes, const QString &configPath)
{
    SSHConfigDocumentSnapshot document;
    document.hasByteOrderMark = bytes.startsWith(byteOrderMark);
    if (document.hasByteOrderMark)
        bytes.remove(0, byteOrderMark.size());

    auto parsed = std::make_shared<detail::SSHConfigText>();
    detail::SSHConfigText &text = *parsed;
    text.bytes = std::move(bytes);
    text.configPath = configPath;
    text.keywords.push_back({ QStringLiteral("Host"), QStringLiteral("host") });
    const QByteArrayView body(text.bytes);
    const auto offset = [&](QByteArrayView part) { return quint32(part.data() - body.data()); };
    // Nearly every line of a large file is a directive.
    text.fields.reserve(size_t(std::count(body.begin(), body.end(), '\n')) + 1);

    // One pass over the lines finds the blocks; blank and comment lines count for a block only
    // once a directive follows them, so that those after its last directive go to the text after it.
    KeywordSpellings spellings(text.keywords);
    bool inBlock = false;
    SSHConfigLineRecord::forEachUtf8Line(body, [&](const SSHConfigLineRecord::Utf8View &line) {
        const std::optional<SSHConfigDirective::Utf8Views> directive = SSHConfigDirective::viewsOfUtf8Line(line.content);
        const quint32 keyword = directive ? spellings.index(directive->name) : 0;
        const QString *key = directive ? &text.keywords[keyword].key : nullptr;
        const bool isHost = key && *key == QLatin1String("host");
        if (inBlock && key && (isHost || *key == QLatin1String("match")))
            inBlock = false;
        if (!inBlock) {
            // A Host line's value is never empty, so every block has its pattern list.
            if (isHost) {
                text.blocks.push_back({ quint32(line.start), quint32(line.end()), line.number, quint32(text.fields.size()), 1 });
                text.fields.push_back({ offset(directive->value), quint32(directive->value.size()),
                                        detail::SSHConfigText::hostKeyword });
                inBlock = true;
            }
        } else if (directive || !line.isTrivia()) {
            detail::SSHConfigBlockRecord &block = text.blocks.back();
            block.end = quint32(line.end());
            if (directive) {
                text.fields.push_back({ offset(directive->value), quint32(directive->value.size()), keyword });
                ++block.fieldCount;
            }
        }
    });

    QList<SSHConfigDocumentSegment> &segments = document.segments;
    segments.reserve(qsizetype(2 * text.blocks.size() + 1));
    quint32 textStart = 0;
    const auto appendText = [&](quint32 end) {
        const QByteArrayView between = body.sliced(textStart, end - textStart);
        // Most text between blocks is one line break: a literal, shared rather than allocated each time.
        if (between == "\n")
            segments.append(SSHConfigDocumentSegment::text(QStringLiteral("\n")));
        else if (!between.isEmpty())
            segments.append(SSHConfigDocumentSegment::text(QString::fromUtf8(between)));
    };
    for (quint32 i = 0; i < quint32(text.blocks.size()); ++i) {
        appendText(text.blocks[i].start);
        segments.append(SSHConfigDocumentSegment::host({ SSHConfigEntry(parsed, i) }));
        textStart = text.blocks[i].end;
    }
    appendText(quint32(body.size()));
    return document;
}

} // namespace velmora::SSHConfigParser
