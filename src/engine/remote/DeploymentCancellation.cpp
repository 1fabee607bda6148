#include "DeploymentCancellation.h"

#include "common/AppError.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace velmora {

DeploymentCancellation::DeploymentCancellation()
    : wakeUp_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!wakeUp_.isValid())
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create a cancellation event"), QString());
}

void DeploymentCancellation::cancel() noexcept
{
    if (cancelled_.exchange(true))
        return;
    const uint64_t one = 1;
    // The counter stays non-zero, so the descriptor stays readable for every later wait.
    (void)!::write(wakeUp_.get(), &one, sizeof one);
}

} // namespace velmora
