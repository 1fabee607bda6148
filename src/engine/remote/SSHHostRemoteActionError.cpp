#include "SSHHostRemoteActionError.h"

namespace velmora {

QString SSHHostRemoteActionError::description() const
{
    switch (kind_) {
    case Kind::deployFailed:
        return detail_.isEmpty() ? QStringLiteral("Unable to deploy public key with ssh-copy-id.") : detail_;
    case Kind::invalidHostAlias:
        return QStringLiteral("This Host entry uses wildcard patterns and cannot be connected to directly.");
    case Kind::missingPublicKey:
        return QStringLiteral("Select a valid public key file (.pub) to deploy.");
    case Kind::terminalLaunchFailed:
        return QStringLiteral("Unable to open a terminal window for this SSH command.");
    }
    Q_UNREACHABLE();
}

} // namespace velmora
