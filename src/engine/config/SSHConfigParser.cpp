#include "SSHConfigParser.h"

#include "SSHConfigLineRecord.h"

#include <QCryptographicHash>
#include <QStringBuilder>

#include <charconv>
#include <optional>

namespace velmora::SSHConfigParser {

namespace {

constexpr QChar byteOrderMark(0xFEFF);

// The Host block being read. Every segment is a contiguous run of lines, so the block keeps
// offsets into the text and copies its text once, when it is finished. Blank and comment lines
// count only once a directive follows them, so that those after the block's last directive go
// to the text after it.
class PartialHostBlock {
public:
    PartialHostBlock(QString host, const SSHConfigLineRecord::View &hostLine)
        : host_(std::move(host))
        , lineNumber_(hostLine.number)
        , start_(hostLine.start)
        , end_(hostLine.end())
        , fieldIdPrefix_(QString::number(lineNumber_) + QLatin1Char(':'))
    {
        fields_.append({ fieldIdPrefix_ + QStringLiteral("host"), QStringLiteral("Host"), host_, QStringLiteral("host") });
    }

    // The line and the blank and comment lines before it belong to the block.
    void extend(const SSHConfigLineRecord::View &line) { end_ = line.end(); }

    void apply(const SSHConfigDirective &directive)
    {
        // "<line>:<field index>:<key>"
        char index[16];
        const auto digits = std::to_chars(std::begin(index), std::end(index), fields_.size());
        const QString id = fieldIdPrefix_ % QLatin1String(index, digits.ptr) % QLatin1Char(':') % directive.key;
        fields_.append({ id, directive.name, directive.value, directive.key });
    }

    [[nodiscard]] qsizetype start() const { return start_; }
    [[nodiscard]] qsizetype end() const { return end_; }

    [[nodiscard]] SSHConfigHostBlockSnapshot snapshot(QStringView body, const QString &configPath) const
    {
        SSHConfigHostBlockSnapshot block;
        block.rawText = body.mid(start_, end_ - start_).toString();
        SSHConfigEntry &entry = block.entry;
        entry.id = configPath % QLatin1Char(':') % fieldIdPrefix_ % host_;
        entry.host = host_;
        entry.lineNumber = lineNumber_;
        entry.fields = fields_;
        entry.sourceFingerprint = QString::fromLatin1(
            QCryptographicHash::hash(block.rawText.toUtf8(), QCryptographicHash::Sha256).toHex());
        return block;
    }

private:
    QString host_;
    int lineNumber_;
    qsizetype start_;
    qsizetype end_; // after the last line that is neither blank nor a comment
    QString fieldIdPrefix_;
    QList<SSHConfigField> fields_;
};

} // namespace

SSHConfigDocumentSnapshot parseDocument(const QString &text, const QString &configPath)
{
    SSHConfigDocumentSnapshot document;
    document.hasByteOrderMark = text.startsWith(byteOrderMark);
    const QStringView body = QStringView(text).mid(document.hasByteOrderMark ? 1 : 0);

    QList<SSHConfigDocumentSegment> &segments = document.segments;
    qsizetype textStart = 0; // of the verbatim text not yet in a segment
    std::optional<PartialHostBlock> block;

    const auto appendText = [&](qsizetype end) {
        if (end > textStart)
            segments.append(SSHConfigDocumentSegment::text(body.mid(textStart, end - textStart).toString()));
    };
    // Blank and comment lines after the block's last directive stay for the text after it.
    const auto finishBlock = [&] {
        appendText(block->start());
        segments.append(SSHConfigDocumentSegment::host(block->snapshot(body, configPath)));
        textStart = block->end();
        block.reset();
    };

    SSHConfigLineRecord::forEachLine(body, [&](const SSHConfigLineRecord::View &line) {
        const std::optional<SSHConfigDirective> directive = SSHConfigDirective::fromLine(line.content);
        const bool opensBlock = directive && directive->key == QLatin1String("host");
        if (block && directive && (opensBlock || directive->key == QLatin1String("match")))
            finishBlock();
        if (!block) {
            // A Host line's value is never empty, so every block has its pattern list.
            if (opensBlock)
                block.emplace(directive->value, line);
        } else if (!line.isTrivia()) {
            block->extend(line);
            if (directive)
                block->apply(*directive);
        }
    });
    if (block)
        finishBlock();
    appendText(body.size());
    return document;
}

} // namespace velmora::SSHConfigParser
