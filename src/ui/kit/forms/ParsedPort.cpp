/*
 * Parses a port field by hand, one ASCII digit at a time, and portProblem() reuses that parse to
 * choose its message.
 */
#include "kit/forms/ParsedPort.h"

#include <QRegularExpression>

namespace velmora {

namespace {

constexpr int defaultPort = 22;
constexpr int highestPort = 65535;

} // namespace

std::optional<int> parsedPort(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return defaultPort;

    qsizetype position = 0;
    bool negative = false;
    if (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')) {
        negative = trimmed[0] == QLatin1Char('-');
        position = 1;
    }
    // A sign alone, such as "+", has no digits and so no port.
    if (position == trimmed.size())
        return std::nullopt;

    // Stops as soon as the number leaves the range, so no length of digits can overflow.
    int value = 0;
    for (; position < trimmed.size(); ++position) {
        const QChar c = trimmed[position];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // value is at most 65535 before this step, so here it can reach only 655359.
        value = value * 10 + (c.unicode() - '0');
        if (value > highestPort)
            return std::nullopt;
    }
    // Zero and every negative number fail here, so "0" and "-0" have no port while "+443" gives
    // 443.
    if (negative || value < 1)
        return std::nullopt;
    return value;
}

std::optional<QString> portProblem(const QString &text)
{
    if (parsedPort(text))
        return std::nullopt;
    // Tells an out-of-range number such as "70000" or "-5" apart from text such as "22a".
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (number.match(text.trimmed()).hasMatch())
        return QStringLiteral("The port must be from 1 to 65535.");
    return QStringLiteral("The port must be a number from 1 to 65535.");
}

} // namespace velmora
