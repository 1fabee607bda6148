/*
 * Builds the user-facing sentence for a remote-action error from its kind, any detail text and,
 * for invalid aliases, the problem and the subject that was checked. A Host entry from the config
 * gets full sentences of its own. A typed target or alias gets its subject's name followed by the
 * problem. Each switch covers every listed case, and Q_UNREACHABLE marks enum values outside them.
 */
#include "SSHHostRemoteActionError.h"

namespace velmora {

namespace {

using HostProblem = SSHHostRemoteActionError::HostProblem;
using HostSubject = SSHHostRemoteActionError::HostSubject;

QString hostEntryProblem(HostProblem problem)
{
    switch (problem) {
    case HostProblem::wildcard:
        return QStringLiteral("This Host entry uses wildcard patterns and cannot be connected to directly.");
    case HostProblem::severalPatterns:
        return QStringLiteral("This Host entry names several hosts and cannot be connected to directly.");
    case HostProblem::empty:
        return QStringLiteral("This Host entry names no host and cannot be connected to directly.");
    case HostProblem::whitespace:
        return QStringLiteral("This Host entry's alias holds white space and cannot be connected to directly.");
    case HostProblem::optionLike:
        return QStringLiteral("This Host entry's alias starts with \"-\", which ssh would read as an option.");
    case HostProblem::controlCharacter:
        return QStringLiteral("This Host entry's alias holds control characters and cannot be connected to directly.");
    }
    // Reached only for a value that none of the listed problems matches.
    Q_UNREACHABLE();
}

// A target or an alias typed in a sheet: "The target server" or "The SSH config Host alias".
QString typedHostProblem(HostProblem problem, const QString &subject)
{
    switch (problem) {
    case HostProblem::empty:
        return subject + QStringLiteral(" is empty.");
    case HostProblem::whitespace:
    // Both problems give the same text, "… cannot contain spaces."
    case HostProblem::severalPatterns:
        return subject + QStringLiteral(" cannot contain spaces.");
    case HostProblem::optionLike:
        return subject + QStringLiteral(" cannot start with \"-\": ssh would read it as an option.");
    case HostProblem::controlCharacter:
        return subject + QStringLiteral(" cannot contain control characters.");
    case HostProblem::wildcard:
        return subject + QStringLiteral(" cannot be a wildcard pattern.");
    }
    Q_UNREACHABLE();
}

} // namespace

QString SSHHostRemoteActionError::description() const
{
    switch (kind_) {
    case Kind::deployFailed:
        // A non-empty detail replaces the generic sentence entirely.
        return detail_.isEmpty() ? QStringLiteral("Unable to deploy public key with ssh-copy-id.") : detail_;
    case Kind::invalidHostAlias:
        // Nested switch on the subject; the Q_UNREACHABLE after it keeps control from falling into
        // the next case.
        switch (hostSubject_) {
        case HostSubject::hostEntry:
            return hostEntryProblem(hostProblem_);
        case HostSubject::target:
            return typedHostProblem(hostProblem_, QStringLiteral("The target server"));
        case HostSubject::hostAlias:
            return typedHostProblem(hostProblem_, QStringLiteral("The SSH config Host alias"));
        }
        Q_UNREACHABLE();
    case Kind::missingPublicKey:
        return QStringLiteral("Select a valid public key file (.pub) to deploy.");
    case Kind::terminalLaunchFailed: {
        const QString text = QStringLiteral("Unable to open a terminal window for this SSH command.");
        // Here the detail is appended instead: a detail "No terminal found." gives "Unable to open
        // a terminal window for this SSH command. No terminal found."
        return detail_.isEmpty() ? text : text + QLatin1Char(' ') + detail_;
    }
    }
    Q_UNREACHABLE();
}

} // namespace velmora
