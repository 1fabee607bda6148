/*
 * Maps each missing-file kind to the fixed sentence shown to the user, and a value outside the
 * enum to an empty text.
 */
#include "SSHKeyFileActionError.h"

namespace velmora {

QString SSHKeyFileActionError::description() const
{
    switch (kind_) {
    case Kind::missingPrivateKey:
        return QStringLiteral("This key has no private key file.");
    case Kind::missingPublicKey:
        return QStringLiteral("This key has no public key file.");
    }
    return {};
}

} // namespace velmora
