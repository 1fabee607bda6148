/*
 * Tests SerialExecutor: queued work runs one job at a time in submission order on a thread other
 * than the caller's. Results and exceptions come back through awaited tasks, and the executor
 * keeps working after a job throws.
 */
#include "common/SerialExecutor.h"

#include "AwaitTask.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace velmora;
using velmora::test::awaitTask;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Queues three jobs before awaiting any of them, then awaits them out of order. The first job
// sleeps 30 ms, so a second job running at the same time would be caught by the running counter.
QCoro::Task<std::vector<int>> runThreeInCallOrder(SerialExecutor &executor, std::atomic<int> &running, std::atomic<int> &overlaps)
{
    std::vector<int> order;
    auto step = [&](int n) {
        return [&order, &running, &overlaps, n] {
            // A nonzero count before this job's increment means another job is still inside, which
            // counts as an overlap.
            if (running.fetch_add(1) != 0)
                ++overlaps;
            QThread::msleep(n == 1 ? 30 : 1);
            order.push_back(n);
            running.fetch_sub(1);
        };
    };
    auto first = executor.run(step(1));
    auto second = executor.run(step(2));
    auto third = executor.run(step(3));
    // Awaiting the third task first still yields 1, 2, 3, so the order comes from submission and
    // not from awaiting.
    co_await std::move(third);
    co_await std::move(first);
    co_await std::move(second);
    co_return order;
}

} // namespace

TEST(SerialExecutor, RunsWorkOneAtATimeInCallOrder)
{
    SerialExecutor executor;
    std::atomic<int> running { 0 };
    std::atomic<int> overlaps { 0 };
    EXPECT_EQ(awaitTask(runThreeInCallOrder(executor, running, overlaps)), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(SerialExecutor, ReturnsValuesAndResumesOnTheAwaitingThread)
{
    SerialExecutor executor;
    QThread *worker = nullptr;
    const int value = awaitTask(executor.run([&worker] {
        worker = QThread::currentThread();
        return 42;
    }));
    EXPECT_EQ(value, 42);
    EXPECT_NE(worker, QThread::currentThread());
}

TEST(SerialExecutor, CarriesExceptionsBackToTheCaller)
{
    SerialExecutor executor;
    EXPECT_THROW(awaitTask(executor.run([]() -> int { throw Failure("boom"); })), Failure);
    // runInBackground carries a thrown exception back in the same way.
    EXPECT_THROW(awaitTask(runInBackground([] { throw Failure("boom"); })), Failure);
    // A job that threw leaves the executor usable for the next job.
    EXPECT_EQ(awaitTask(executor.run([] { return 7; })), 7);
}
