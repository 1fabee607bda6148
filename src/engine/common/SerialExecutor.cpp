#include "SerialExecutor.h"

namespace velmora {

SerialExecutor::SerialExecutor()
    : pool_(std::make_unique<QThreadPool>())
{
    pool_->setMaxThreadCount(1);
    pool_->setExpiryTimeout(-1);
}

SerialExecutor::~SerialExecutor() { pool_->waitForDone(); }

namespace detail {

QThreadPool *backgroundPool()
{
    // Separate from the global pool: these jobs block on child processes for seconds.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(32);
        return p;
    }();
    return pool;
}

} // namespace detail
} // namespace velmora
