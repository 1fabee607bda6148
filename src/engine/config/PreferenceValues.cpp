/*
 * Maps each indentation choice to its number of spaces, to a title such as "4 spaces" and to the
 * spaces themselves, clamps backup limits, and supplies the read-only refusal texts.
 */
#include "PreferenceValues.h"

#include <algorithm>

namespace velmora {

int rawValue(SSHConfigHostPropertyIndentation indentation)
{
    switch (indentation) {
    case SSHConfigHostPropertyIndentation::twoSpaces:
        return 2;
    case SSHConfigHostPropertyIndentation::fourSpaces:
        return 4;
    }
    // Reached only for a value outside the two listed cases.
    Q_UNREACHABLE();
}

QString title(SSHConfigHostPropertyIndentation indentation)
{
    return QStringLiteral("%1 spaces").arg(rawValue(indentation));
}

QString value(SSHConfigHostPropertyIndentation indentation)
{
    return QString(rawValue(indentation), QLatin1Char(' '));
}

// Clamping in qint64 before narrowing to int keeps a huge input from wrapping: -3 gives 0, and any
// value above maximum gives maximum.
int SSHConfigBackupLimit::clamped(qint64 limit) { return static_cast<int>(std::clamp<qint64>(limit, 0, maximum)); }

QString ReadOnlyModeRestrictionError::description() const
{
    return QStringLiteral("Operation is unavailable. Exit Read-only mode to perform it.");
}

QString ReadOnlyModeRestrictionError::notificationMessage() const
{
    return QStringLiteral("Operation is unavailable.");
}

} // namespace velmora
