#include "DeploymentCancellation.h"

#include "common/AppError.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velmora {

DeploymentCancellation::DeploymentCancellation() noexcept
    : wakeUp_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , creationError_(wakeUp_.isValid() ? 0 : errno)
{
}

void DeploymentCancellation::cancel() noexcept
{
    if (cancelled_.exchange(true) || !wakeUp_.isValid())
        return;
    const uint64_t one = 1;
    // The counter stays non-zero, so the descriptor stays readable for every later wait.
    (void)!::write(wakeUp_.get(), &one, sizeof one);
}

void DeploymentCancellation::throwIfUnusable() const
{
    if (!wakeUp_.isValid())
        throw FileSystemError(creationError_, QStringLiteral("Cannot create a cancellation event"), QString());
}

} // namespace velmora
