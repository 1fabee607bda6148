/*
 * Gives each agent failure kind the sentence shown to the user; only commandFailed uses ssh-add's
 * own text, with a generic sentence when that text is empty.
 */
#include "SSHAgentError.h"

namespace velmora {

QString SSHAgentError::description() const
{
    switch (kind_) {
    case Kind::commandFailed:
        return text_.isEmpty() ? QStringLiteral("The ssh-add command failed.") : text_;
    case Kind::missingKeyPath:
        return QStringLiteral("A key file path is required for ssh-agent operations.");
    case Kind::passphraseRequired:
        return QStringLiteral("This key requires a passphrase to be loaded into ssh-agent.");
    case Kind::incorrectPassphrase:
        return QStringLiteral("The passphrase is incorrect.");
    }
    // A value outside the enum yields an empty text.
    return {};
}

} // namespace velmora
