#pragma once

#include "common/FileDescriptor.h"

#include <atomic>
#include <memory>

namespace velmora {

// Lets a sheet's Cancel stop an in-app key deployment from the main thread while ssh-copy-id runs
// on a background thread: the run then ends its whole process group (terminate, then kill) and
// fails. Cancelling is final and may be called from any thread, any number of times; a
// deployment handed an already cancelled object starts nothing.
class DeploymentCancellation {
public:
    // Throws FileSystemError when the wake-up descriptor cannot be made.
    DeploymentCancellation();

    void cancel() noexcept;
    [[nodiscard]] bool isCancelled() const noexcept { return cancelled_.load(); }

    // Readable once cancelled, so that a run waiting for its child wakes at once.
    [[nodiscard]] int descriptor() const { return wakeUp_.get(); }

private:
    FileDescriptor wakeUp_;
    std::atomic<bool> cancelled_ { false };
};

} // namespace velmora
