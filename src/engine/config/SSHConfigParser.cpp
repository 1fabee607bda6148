#include "SSHConfigParser.h"

#include "SSHConfigLineRecord.h"
#include "SSHConfigText.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"

#include <algorithm>
#include <string_view>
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

    enum class Kind : quint8 { other, host, match };
    struct Found {
        quint32 index;
        Kind kind;
    };

    // The name must stay where it is while this table is used: it is kept as a view.
    Found keyword(QByteArrayView name)
    {
        const std::string_view key(name.data(), size_t(name.size()));
        auto found = known_.find(key);
        if (found == known_.end()) {
            const QString written = utf8Text(name);
            QString lowered = text::lowercased(written);
            const Kind kind = lowered == QLatin1String("host") ? Kind::host
                : lowered == QLatin1String("match")             ? Kind::match
                                                                : Kind::other;
            keywords_.push_back({ written, std::move(lowered) });
            found = known_.emplace(key, Found { quint32(keywords_.size() - 1), kind }).first;
        }
        return found->second;
    }

private:
    std::vector<detail::SSHConfigKeyword> &keywords_;
    std::unordered_map<std::string_view, Found> known_;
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
        const KeywordSpellings::Found keyword =
            directive ? spellings.keyword(directive->name) : KeywordSpellings::Found { 0, KeywordSpellings::Kind::other };
        const bool isHost = directive && keyword.kind == KeywordSpellings::Kind::host;
        if (inBlock && directive && keyword.kind != KeywordSpellings::Kind::other)
            inBlock = false;
        if (!inBlock) {
            // A Host line's value is never empty, so every block has its pattern list.
            if (isHost) {
                text.blocks.push_back({ quint32(line.start), quint32(line.end()), line.number, quint32(text.fields.size()), 1 });
                text.fields.push_back({ quint32(line.start), offset(directive->value), quint32(directive->value.size()),
                                        detail::SSHConfigText::hostKeyword });
                inBlock = true;
            }
        } else if (directive || !line.isTrivia()) {
            detail::SSHConfigBlockRecord &block = text.blocks.back();
            block.end = quint32(line.end());
            if (directive) {
                text.fields.push_back(
                    { quint32(line.start), offset(directive->value), quint32(directive->value.size()), keyword.index });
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
            segments.append(SSHConfigDocumentSegment::text(utf8Text(between)));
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
