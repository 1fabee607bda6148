#pragma once

#include "keys/PrivateKeyCopyConfirming.h"

namespace velmora {

// Asks in a modal warning box, with a check box to stop asking until the program restarts.
class QMessageBoxPrivateKeyCopyConfirmer final : public PrivateKeyCopyConfirming {
public:
    [[nodiscard]] bool suppressConfirmationUntilAppRestarts() const override { return suppress_; }
    [[nodiscard]] bool confirmCopy(const QString &keyName) override;

private:
    bool suppress_ = false;
};

} // namespace velmora
