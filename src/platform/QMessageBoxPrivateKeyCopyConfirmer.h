#pragma once

#include "keys/PrivateKeyCopyConfirming.h"

namespace velmora {

// Asks in a warning box over the active window, opened without a nested event loop, with a check
// box to stop asking until the program restarts. A box that goes away unanswered declines.
class QMessageBoxPrivateKeyCopyConfirmer final : public PrivateKeyCopyConfirming {
public:
    [[nodiscard]] bool suppressConfirmationUntilAppRestarts() const override { return suppress_; }
    [[nodiscard]] QCoro::Task<bool> confirmCopy(QString keyName) override;

private:
    bool suppress_ = false;
};

} // namespace velmora
