#pragma once

#include "keys/KeyTypes.h"

#include <QString>

namespace velmora {

// The desktop side of key actions: the file manager and the clipboard. Called on the main thread;
// nothing here fails or reports back.
class SSHKeyActionHandling {
public:
    virtual ~SSHKeyActionHandling() = default;

    // Shows the key's files in the file manager, the private key first.
    virtual void reveal(const SSHKeyItem &key) = 0;
    virtual void revealFile(const QString &path) = 0;
    virtual void openDirectory(const QString &path) = 0;

    virtual void copyFingerprint(const SSHKeyItem &key) = 0;
    virtual void copyToPasteboard(const QString &text) = 0;
    // Clears the clipboard after the delay unless something else was copied meanwhile; a delay
    // of 0 or less never clears.
    virtual void copySensitiveToPasteboard(const QString &text, double clearAfterSeconds) = 0;
};

} // namespace velmora
