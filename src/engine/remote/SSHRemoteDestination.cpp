/*
 * Builds the two kinds of remote destination and checks the names that reach ssh. hostBlock wraps
 * a config entry without checking it. typedTarget trims and checks the target through checkedName,
 * splits it at its first "@" into user and host name, and keeps a trimmed alias to save.
 * displayName gives the block's effective host, or else the typed target.
 */
#include "SSHRemoteDestination.h"

#include "common/HostRules.h"
#include "common/TextRules.h"

namespace velmora {

SSHRemoteDestination SSHRemoteDestination::hostBlock(SSHConfigEntry entry)
{
    return SSHRemoteDestination(std::move(entry));
}

SSHRemoteDestination SSHRemoteDestination::typedTarget(const QString &target, int port, const QString &hostAliasToSave)
{
    TypedTarget typed { .target = checkedName(target, SSHHostRemoteActionError::HostSubject::target), .port = port };
    typed.hostName = typed.target;
    // Compared as whole characters, so an "@" that a combining mark belongs to is no separator.
    const QStringList characters = text::graphemeClusters(typed.target);
    // For example, "ann@box" gives user "ann" and host name "box". "@box" gives no user, and
    // "ann@" keeps the whole target as its host name.
    if (const qsizetype at = characters.indexOf(QStringLiteral("@")); at >= 0) {
        const QString before = characters.mid(0, at).join(QString());
        const QString after = characters.mid(at + 1).join(QString());
        if (!before.isEmpty())
            typed.user = before;
        if (!after.isEmpty())
            typed.hostName = after;
    }
    // The alias is only trimmed here, not checked.
    const QString alias = text::trimmedWhitespaceAndNewlines(hostAliasToSave);
    if (!alias.isEmpty())
        typed.hostAlias = alias;
    return SSHRemoteDestination(std::move(typed));
}

QString SSHRemoteDestination::checkedName(const QString &name, SSHHostRemoteActionError::HostSubject subject)
{
    using Problem = SSHHostRemoteActionError::HostProblem;
    const QString trimmed = text::trimmedWhitespaceAndNewlines(name);
    std::optional<Problem> problem;
    // The first match wins: "-a b" is reported as whitespace, not as optionLike.
    if (trimmed.isEmpty())
        problem = Problem::empty;
    else if (text::containsWhitespaceOrNewline(trimmed))
        problem = Problem::whitespace;
    else if (trimmed.startsWith(QLatin1Char('-')))
        problem = Problem::optionLike;
    else if (hosts::holdsControlCharacter(trimmed))
        problem = Problem::controlCharacter;
    if (problem)
        throw SSHHostRemoteActionError::invalidHostAlias(*problem, subject);
    return trimmed;
}

QString SSHRemoteDestination::displayName() const
{
    if (const SSHConfigEntry *entry = hostBlockEntry())
        return entry->effectiveHost();
    return typed()->target;
}

} // namespace velmora
