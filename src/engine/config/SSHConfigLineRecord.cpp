#include "SSHConfigLineRecord.h"

#include "common/TextRules.h"

namespace velmora {

namespace {

// The Unicode White_Space property; every such character is in the BMP.
bool isKeywordSeparator(QChar c) { return text::isWhitespaceOrNewline(c.unicode()); }

qsizetype skippingHorizontalWhitespace(const QString &text, qsizetype from)
{
    while (from < text.size() && text::isWhitespace(text.at(from).unicode()))
        ++from;
    return from;
}

} // namespace

bool SSHConfigLineRecord::isBlank() const { return text::trimmedWhitespace(content).isEmpty(); }

bool SSHConfigLineRecord::isComment() const { return text::trimmedWhitespace(content).startsWith(QLatin1Char('#')); }

QList<SSHConfigLineRecord> SSHConfigLineRecord::split(const QString &text)
{
    QList<SSHConfigLineRecord> records;
    const qsizetype size = text.size();
    qsizetype start = 0;
    int number = 1;
    while (start < size) {
        qsizetype end = start;
        while (end < size && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        QString ending;
        qsizetype next = end;
        if (end < size) {
            const bool crlf = text.at(end) == u'\r' && end + 1 < size && text.at(end + 1) == u'\n';
            next = end + (crlf ? 2 : 1);
            ending = text.mid(end, next - end);
        }
        records.append({ number++, text.mid(start, end - start), ending });
        start = next;
    }
    return records;
}

std::optional<SSHConfigDirective> SSHConfigDirective::fromLine(const QString &content)
{
    const QString line = text::trimmedWhitespace(content);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return std::nullopt;
    qsizetype end = 0;
    while (end < line.size() && line.at(end) != u'=' && !isKeywordSeparator(line.at(end)))
        ++end;
    if (end == 0 || end == line.size())
        return std::nullopt;
    qsizetype valueStart = end + 1;
    if (line.at(end) != u'=') {
        // "Port = 22": white space, then at most one "=".
        const qsizetype afterSpace = skippingHorizontalWhitespace(line, valueStart);
        if (afterSpace < line.size() && line.at(afterSpace) == u'=')
            valueStart = afterSpace + 1;
    }
    QString value = text::trimmedWhitespace(line.mid(valueStart));
    if (value.isEmpty())
        return std::nullopt;
    const QString name = line.left(end);
    return SSHConfigDirective { text::lowercased(name), name, std::move(value) };
}

} // namespace velmora
