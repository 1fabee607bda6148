/*
 * Decides from one Host block alone whether a reachability check can run, and against which host
 * and port. The block must hold exactly one alias that is not a pattern. The host is its HostName,
 * else the alias, and must be a single piece without "%". The port is its Port, else 22, read
 * strictly. The host checks come before the port, so a bad Port only counts for a block that names
 * a concrete host.
 */
#include "SSHHostReachabilityResolver.h"

#include "common/HostRules.h"
#include "common/TextRules.h"
#include "config/SSHConfigArguments.h"

#include <algorithm>

namespace velmora::SSHHostReachabilityResolver {

namespace {

// As ssh reads it and trimmed, and absent when empty: a blank value does not count.
std::optional<QString> firstTrimmedValue(const SSHConfigEntry &entry, QLatin1String normalizedName)
{
    // Only the first written value is looked at; later ones are ignored.
    const std::optional<QString> written = entry.firstWrittenValue(normalizedName);
    if (!written)
        return std::nullopt;
    QString value = text::trimmedWhitespaceAndNewlines(sshConfigEffectiveValue(*written));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> singlePiece(const QString &text)
{
    const QStringList pieces = text::splitAtWhitespace(text);
    // "a b" gives two pieces and so nothing; a blank text gives none.
    if (pieces.size() != 1)
        return std::nullopt;
    return pieces.first();
}

// "%" starts an ssh token (%h and the like) that only ssh can expand.
bool isSupportedResolvedHost(const QString &host)
{
    return !host.contains(QLatin1Char('%')) && singlePiece(host).has_value();
}

// A decimal number with an optional "+", 1 to 65535; anything else is unusable.
std::optional<std::uint16_t> parsedPort(const QString &text)
{
    // "+22" reads as 22, while a lone "+" leaves no digits and is unusable.
    const QStringView digits = text.startsWith(QLatin1Char('+')) ? QStringView(text).mid(1) : QStringView(text);
    if (digits.isEmpty())
        return std::nullopt;
    long value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so a long run of digits is rejected before the long can
        // overflow; leading zeros pass, as "0022" gives 22.
        if (value > 65535)
            return std::nullopt;
    }
    // "0" and "000" are rejected.
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> resolvePort(const SSHConfigEntry &entry)
{
    const std::optional<QString> port = firstTrimmedValue(entry, QLatin1String("port"));
    // No Port, or a blank one, means ssh's default 22.
    if (!port)
        return 22;
    return parsedPort(*port);
}

} // namespace

SSHHostReachabilityResolution resolveTarget(const SSHConfigEntry &entry)
{
    const QStringList patterns = entry.patterns();
    // No patterns, or two and more, leave no alias.
    const std::optional<QString> alias = patterns.size() == 1 ? std::optional(patterns.first()) : std::nullopt;
    if (!alias || hosts::isPattern(*alias))
        return SSHHostReachabilityResolution::unsupported();
    // A blank HostName falls back to the alias.
    const QString host = firstTrimmedValue(entry, QLatin1String("hostname")).value_or(*alias);
    if (!isSupportedResolvedHost(host))
        return SSHHostReachabilityResolution::unsupported();
    const std::optional<std::uint16_t> port = resolvePort(entry);
    if (!port)
        return SSHHostReachabilityResolution::invalidConfiguration(QStringLiteral("Port is invalid for ") + *alias);
    return SSHHostReachabilityResolution::target({ host, *port });
}

} // namespace velmora::SSHHostReachabilityResolver
