#include "ConfigHostReachabilityRuns.h"

#include "common/AppError.h"

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <vector>

namespace velmora {

namespace {

constexpr qsizetype batchSize = 8;
constexpr std::chrono::milliseconds probeTimeout = std::chrono::seconds(3);

using HostCheckResult = std::pair<QString, SSHHostReachabilityCheckResult>;

// Appends the entry's result to `finished` when its check ends, so that a batch's results come out
// in the order the checks finished.
QCoro::Task<void> checkInto(std::shared_ptr<SSHHostReachabilityChecking> checker, SSHHostReachabilityTarget target,
                            QString entryID, std::shared_ptr<const SSHHostReachabilityStop> stop,
                            std::shared_ptr<QList<HostCheckResult>> finished)
{
    try {
        finished->append({ entryID, co_await checker->check(target, probeTimeout, stop) });
    } catch (...) {
        // A check is not supposed to throw; if one does, its host could not be checked.
        const QString description = errorDescription(std::current_exception());
        finished->append({ entryID, SSHHostReachabilityCheckResult::error(description) });
    }
}

QCoro::Task<QList<HostCheckResult>> checkBatch(std::shared_ptr<SSHHostReachabilityChecking> checker,
                                               ConfigHostReachabilityRuns::Work batch,
                                               std::shared_ptr<const SSHHostReachabilityStop> stop)
{
    auto finished = std::make_shared<QList<HostCheckResult>>();
    // Tasks start at once: every check of the batch is under way before the first is awaited.
    std::vector<QCoro::Task<void>> checks;
    for (const auto &[entryID, target] : batch)
        checks.push_back(checkInto(checker, target, entryID, stop, finished));
    for (const QCoro::Task<void> &check : checks)
        co_await check;
    co_return *finished;
}

SSHConfigHostReachabilityStatus statusOf(const SSHHostReachabilityCheckResult &result)
{
    switch (result.kind()) {
    case SSHHostReachabilityCheckResult::Kind::reachable:
        return SSHConfigHostReachabilityStatus::reachable;
    case SSHHostReachabilityCheckResult::Kind::unreachable:
        return SSHConfigHostReachabilityStatus::unreachable;
    case SSHHostReachabilityCheckResult::Kind::error:
        return SSHConfigHostReachabilityStatus::error;
    }
    Q_UNREACHABLE();
}

QCoro::Task<void> runBatches(std::shared_ptr<SSHHostReachabilityChecking> checker,
                             ConfigHostReachabilityRuns::Work work, qint64 errorCount,
                             ConfigHostReachabilityRuns::Reports reports, std::shared_ptr<SSHHostReachabilityStop> stop)
{
    for (qsizetype start = 0; start < work.size(); start += batchSize) {
        if (stop->isStopped())
            co_return;
        const QList<HostCheckResult> results = co_await checkBatch(checker, work.mid(start, batchSize), stop);
        // A stopped run's batch still ends; its results belong to nobody.
        if (stop->isStopped())
            co_return;
        for (const auto &[entryID, result] : results) {
            if (result.kind() == SSHHostReachabilityCheckResult::Kind::error)
                ++errorCount;
            reports.result(entryID, statusOf(result));
            if (stop->isStopped())
                co_return;
        }
    }
    stop->stop();
    reports.finished(errorCount);
}

QCoro::Task<void> ignoringErrors(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // The reports are the model's and do not throw; nothing is left to tell.
    }
}

} // namespace

ConfigHostReachabilityRuns::~ConfigHostReachabilityRuns() { stop(); }

void ConfigHostReachabilityRuns::start(std::shared_ptr<SSHHostReachabilityChecking> checker, Work work,
                                       qint64 initialErrorCount, Reports reports, QObject *context)
{
    stop();
    auto run = std::make_shared<SSHHostReachabilityStop>();
    current_ = run;
    QTimer::singleShot(0, context, [checker = std::move(checker), work = std::move(work), initialErrorCount,
                                    reports = std::move(reports), run = std::move(run)] {
        if (!run->isStopped())
            (void)ignoringErrors(runBatches(checker, work, initialErrorCount, reports, run));
    });
}

void ConfigHostReachabilityRuns::stop()
{
    // Reset first: the checks may end, and the run with them, inside stop().
    if (const std::shared_ptr<SSHHostReachabilityStop> run = std::exchange(current_, nullptr))
        run->stop();
}

} // namespace velmora
