#pragma once

#include <QString>

#include <memory>

namespace velmora {

// Asks the user before a private key goes to the clipboard. Main thread; may run a modal loop.
class PrivateKeyCopyConfirming {
public:
    virtual ~PrivateKeyCopyConfirming() = default;

    // Whether the last confirmation asked not to be asked again until the program restarts.
    [[nodiscard]] virtual bool suppressConfirmationUntilAppRestarts() const { return false; }

    // True when the user allows the copy.
    [[nodiscard]] virtual bool confirmCopy(const QString &keyName) = 0;
};

// Offered by the preferences entry that also hands out the one confirmer of the process.
class PrivateKeyCopyConfirmationProviding {
public:
    virtual ~PrivateKeyCopyConfirmationProviding() = default;

    [[nodiscard]] virtual std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer() const = 0;
};

} // namespace velmora
