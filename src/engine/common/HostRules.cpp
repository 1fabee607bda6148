/*
 * Vets text passed to the ssh tools: a leading dash or any Unicode control character (category Cc)
 * rejects it, and wildcard or negation characters mark a Host pattern.
 */
#include "HostRules.h"

#include <algorithm>

namespace velmora::hosts {

bool isSafeToolArgument(const QString &text)
{
    return !text.startsWith(QLatin1Char('-')) && !holdsControlCharacter(text);
}

bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool isPattern(const QString &alias)
{
    return alias.contains(QLatin1Char('*')) || alias.contains(QLatin1Char('?')) || alias.contains(QLatin1Char('!'));
}

} // namespace velmora::hosts
