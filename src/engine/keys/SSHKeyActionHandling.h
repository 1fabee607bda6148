#pragma once

#include "keys/KeyTypes.h"

#include <QString>

#include <functional>

namespace velmora {

// The desktop side of key actions: the file manager and the clipboard. Called on the main thread;
// nothing here fails outwards. What goes wrong after a call returned (no file manager to show a
// file or open a folder, with the reason; a promised clipboard clear that cannot be confirmed)
// reaches the failure reporter as the text of a notice.
class SSHKeyActionHandling {
public:
    using FailureReporter = std::function<void(const QString &message)>;

    virtual ~SSHKeyActionHandling() = default;

    // Replaces the reporter; none reports nothing.
    virtual void setFailureReporter(FailureReporter reporter) = 0;

    // Shows the key's files in the file manager, the private key first.
    virtual void reveal(const SSHKeyItem &key) = 0;
    virtual void revealFile(const QString &path) = 0;
    virtual void openDirectory(const QString &path) = 0;

    virtual void copyFingerprint(const SSHKeyItem &key) = 0;
    virtual void copyToPasteboard(const QString &text) = 0;
    // Clears the clipboard after the delay while it still holds the text as this program's copy;
    // a delay of 0 or less never clears.
    virtual void copySensitiveToPasteboard(const QString &text, double clearAfterSeconds) = 0;
};

} // namespace velmora
