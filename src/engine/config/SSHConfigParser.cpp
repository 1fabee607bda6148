#include "SSHConfigParser.h"

#include "SSHConfigLineRecord.h"

#include <QCryptographicHash>

#include <optional>

namespace velmora::SSHConfigParser {

namespace {

constexpr QChar byteOrderMark(0xFEFF);

// The Host block being read. Blank and comment lines are held back until a directive follows,
// so that those after the block's last directive go to the text after it.
class PartialHostBlock {
public:
    PartialHostBlock(QString host, int lineNumber, const SSHConfigLineRecord &firstLine)
        : host_(std::move(host))
        , lineNumber_(lineNumber)
        , rawText_(firstLine.rawText())
    {
        fields_.append({ QString::number(lineNumber_) + QStringLiteral(":host"), QStringLiteral("Host"), host_,
                         QStringLiteral("host") });
    }

    void appendingPendingTrivia(const SSHConfigLineRecord &line) { pendingTrailingTrivia_ += line.rawText(); }

    void confirmPendingTrivia()
    {
        rawText_ += pendingTrailingTrivia_;
        pendingTrailingTrivia_.clear();
    }

    void append(const SSHConfigLineRecord &line) { rawText_ += line.rawText(); }

    void apply(const SSHConfigDirective &directive)
    {
        const QString id = QStringLiteral("%1:%2:%3").arg(lineNumber_).arg(fields_.size()).arg(directive.key);
        fields_.append({ id, directive.name, directive.value, directive.key });
    }

    [[nodiscard]] const QString &rawText() const { return rawText_; }
    [[nodiscard]] const QString &pendingTrailingTrivia() const { return pendingTrailingTrivia_; }

    [[nodiscard]] std::optional<SSHConfigHostBlockSnapshot> snapshot(const QString &configPath) const
    {
        if (host_.isEmpty())
            return std::nullopt;
        SSHConfigEntry entry;
        entry.id = configPath + QLatin1Char(':') + QString::number(lineNumber_) + QLatin1Char(':') + host_;
        entry.host = host_;
        entry.lineNumber = lineNumber_;
        entry.fields = fields_;
        entry.sourceFingerprint =
            QString::fromLatin1(QCryptographicHash::hash(rawText_.toUtf8(), QCryptographicHash::Sha256).toHex());
        return SSHConfigHostBlockSnapshot { std::move(entry), rawText_ };
    }

private:
    QString host_;
    int lineNumber_;
    QString rawText_;
    QString pendingTrailingTrivia_;
    QList<SSHConfigField> fields_;
};

} // namespace

SSHConfigDocumentSnapshot parseDocument(const QString &text, const QString &configPath)
{
    SSHConfigDocumentSnapshot document;
    document.hasByteOrderMark = text.startsWith(byteOrderMark);
    const QString body = document.hasByteOrderMark ? text.mid(1) : text;

    QList<SSHConfigDocumentSegment> &segments = document.segments;
    QString textBuffer;
    std::optional<PartialHostBlock> block;

    const auto flushTextBuffer = [&] {
        if (!textBuffer.isEmpty())
            segments.append(SSHConfigDocumentSegment::text(std::exchange(textBuffer, {})));
    };
    const auto transitionOutOfBlock = [&] {
        if (auto finished = block->snapshot(configPath))
            segments.append(SSHConfigDocumentSegment::host(std::move(*finished)));
        else
            textBuffer += block->rawText(); // cannot happen for a parsed Host line; never drop text
        textBuffer += block->pendingTrailingTrivia();
        block.reset();
    };
    const auto openBlock = [&](const SSHConfigDirective &directive, const SSHConfigLineRecord &line) {
        flushTextBuffer();
        block.emplace(directive.value, line.number, line);
    };

    for (const SSHConfigLineRecord &line : SSHConfigLineRecord::split(body)) {
        const std::optional<SSHConfigDirective> directive = SSHConfigDirective::fromLine(line.content);
        const QString key = directive ? directive->key : QString();
        if (block && (key == QLatin1String("host") || key == QLatin1String("match")))
            transitionOutOfBlock();
        if (!block) {
            if (key == QLatin1String("host"))
                openBlock(*directive, line);
            else
                textBuffer += line.rawText();
        } else if (line.isTrivia()) {
            block->appendingPendingTrivia(line);
        } else {
            block->confirmPendingTrivia();
            block->append(line);
            if (directive)
                block->apply(*directive);
        }
    }
    if (block)
        transitionOutOfBlock();
    flushTextBuffer();
    return document;
}

} // namespace velmora::SSHConfigParser
