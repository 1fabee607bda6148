#pragma once

#include "common/AppError.h"

#include <exception>

namespace velmora {

// A key was renamed, the config could not follow it, and renaming the key back failed too: the
// key files and the config may now disagree, so the user is told both reasons.
class KeyRenameRecoveryError : public AppError {
public:
    KeyRenameRecoveryError(std::exception_ptr renameError, std::exception_ptr rollbackError)
        : renameError_(std::move(renameError))
        , rollbackError_(std::move(rollbackError))
    {
    }

    // The config update's failure.
    [[nodiscard]] const std::exception_ptr &renameError() const { return renameError_; }
    // The failure of renaming the key back.
    [[nodiscard]] const std::exception_ptr &rollbackError() const { return rollbackError_; }

    [[nodiscard]] QString description() const override
    {
        return QStringLiteral("Failed to update SSH config after renaming the key, and rollback failed: ")
            + errorDescription(renameError_) + QStringLiteral(". Rollback error: ") + errorDescription(rollbackError_);
    }

private:
    std::exception_ptr renameError_;
    std::exception_ptr rollbackError_;
};

} // namespace velmora
