#include "SSHConfigLineRecord.h"

#include "common/TextRules.h"

namespace velmora {

namespace {

// The Unicode White_Space property; every such character is in the BMP.
bool isKeywordSeparator(QChar c) { return text::isWhitespaceOrNewline(c.unicode()); }

qsizetype skippingHorizontalWhitespace(QStringView text, qsizetype from)
{
    while (from < text.size() && text::isWhitespace(text.at(from).unicode()))
        ++from;
    return from;
}

} // namespace

bool SSHConfigLineRecord::isBlank(QStringView content) { return text::trimmedWhitespace(content).isEmpty(); }

bool SSHConfigLineRecord::isComment(QStringView content)
{
    return text::trimmedWhitespace(content).startsWith(QLatin1Char('#'));
}

QList<SSHConfigLineRecord> SSHConfigLineRecord::split(const QString &text)
{
    QList<SSHConfigLineRecord> records;
    forEachLine(text, [&](const View &line) {
        records.append({ line.number, line.content.toString(), line.lineEnding.toString() });
    });
    return records;
}

std::optional<SSHConfigDirective> SSHConfigDirective::fromLine(QStringView content)
{
    const std::optional<Views> views = viewsOfLine(content);
    if (!views)
        return std::nullopt;
    const QString name = views->name.toString();
    return SSHConfigDirective { text::lowercased(name), name, views->value.toString() };
}

std::optional<SSHConfigDirective::Views> SSHConfigDirective::viewsOfLine(QStringView content)
{
    const QStringView line = text::trimmedWhitespace(content);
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
    const QStringView value = text::trimmedWhitespace(line.mid(valueStart));
    if (value.isEmpty())
        return std::nullopt;
    return Views { line.left(end), value };
}

} // namespace velmora
