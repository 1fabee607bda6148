/*
 * Splits an ssh config value into arguments in one pass, tracking whether a quote is open, and
 * joins them with single spaces to give the effective value.
 */
#include "SSHConfigArguments.h"

namespace velmora {

namespace {

bool isArgumentSeparator(QChar c) { return c == u' ' || c == u'\t'; }

// Any character that could make the split differ from the raw text; a value without one is already
// a single argument.
bool isSpecial(QChar c) { return isArgumentSeparator(c) || c == u'#' || c == u'"' || c == u'\'' || c == u'\\'; }

} // namespace

std::optional<QStringList> sshConfigArguments(QStringView value)
{
    QStringList arguments;
    qsizetype i = 0;
    const qsizetype size = value.size();
    while (i < size) {
        if (isArgumentSeparator(value[i])) {
            ++i;
            continue;
        }
        // Checked only where an argument starts, so "a#b" keeps its "#".
        if (value[i] == u'#')
            break;
        QString argument;
        QChar quote;
        for (; i < size; ++i) {
            const QChar c = value[i];
            // Outside quotes a backslash also escapes a space; inside quotes a backslash before a
            // space stays in the text.
            if (c == u'\\' && i + 1 < size
                && (value[i + 1] == u'\'' || value[i + 1] == u'"' || value[i + 1] == u'\\'
                    || (quote.isNull() && value[i + 1] == u' '))) {
                argument += value[++i];
            } else if (quote.isNull() && isArgumentSeparator(c)) {
                break;
            } else if (quote.isNull() && (c == u'"' || c == u'\'')) {
                quote = c;
            } else if (!quote.isNull() && c == quote) {
                quote = QChar();
            } else {
                argument += c;
            }
        }
        if (!quote.isNull())
            return std::nullopt;
        arguments.append(argument);
    }
    return arguments;
}

QString sshConfigEffectiveValue(const QString &value)
{
    // Most values are one plain word; they need no copy.
    if (std::none_of(value.begin(), value.end(), isSpecial))
        return value;
    const std::optional<QStringList> arguments = sshConfigArguments(value);
    // With an unclosed quote the value stays as written; "alice # mine" splits into ["alice"] and
    // so becomes "alice".
    return arguments ? arguments->join(QLatin1Char(' ')) : value;
}

} // namespace velmora
