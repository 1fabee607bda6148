#pragma once

#include <QString>

namespace velmora {

// A host key that ssh-keyscan returned and nobody has trusted yet: what the user compares with
// the server's own before it is added, and the known_hosts line it then becomes.
struct SSHScannedHostKey {
    QString line;           // "<host> <type> <base64 key>" as ssh-keyscan printed it, trimmed
    QString displayKeyType; // "ED25519", "RSA", …
    QString fingerprint;    // "SHA256:…", as ssh-keygen -l prints it

    friend bool operator==(const SSHScannedHostKey &, const SSHScannedHostKey &) = default;
};

} // namespace velmora
