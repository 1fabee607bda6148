#pragma once

#include "common/FileDescriptor.h"

#include <atomic>

namespace velmora {

// Lets a sheet's Cancel stop an in-app key deployment from the main thread while ssh-copy-id runs
// on a background thread: the run then ends its whole process group (terminate, then kill) and
// fails. Cancelling is final and may be called from any thread, any number of times; a
// deployment handed an already cancelled object starts nothing. One object is shared, as it is,
// by the sheet that stops the run and the run itself.
class DeploymentCancellation {
public:
    // Never throws, so that a sheet can make one as it submits: a deployment handed an object
    // whose wake-up descriptor could not be made fails as it starts (throwIfUnusable).
    DeploymentCancellation() noexcept;

    void cancel() noexcept;
    [[nodiscard]] bool isCancelled() const noexcept { return cancelled_.load(); }

    // Throws FileSystemError when the wake-up descriptor could not be made.
    void throwIfUnusable() const;
    // Readable once cancelled, so that a run waiting for its child wakes at once.
    [[nodiscard]] int descriptor() const { return wakeUp_.get(); }

private:
    FileDescriptor wakeUp_;
    int creationError_ = 0;
    std::atomic<bool> cancelled_ { false };
};

} // namespace velmora
