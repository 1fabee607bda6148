#pragma once

#include <QCoroTask>
#include <QString>

namespace velmora {

// Asks the user before a private key goes to the clipboard. Main thread; the question is asked
// without a nested event loop, so the window keeps working while it is open.
class PrivateKeyCopyConfirming {
public:
    virtual ~PrivateKeyCopyConfirming() = default;

    // Whether the last confirmation asked not to be asked again until the program restarts.
    [[nodiscard]] virtual bool suppressConfirmationUntilAppRestarts() const { return false; }

    // True when the user allows the copy. Never fails.
    [[nodiscard]] virtual QCoro::Task<bool> confirmCopy(QString keyName) = 0;
};

} // namespace velmora
