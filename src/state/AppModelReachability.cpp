#include "AppModel.h"

#include "remote/SSHHostReachabilityResolver.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

namespace velmora {

namespace {

constexpr qsizetype reachabilityBatchSize = 8;
constexpr std::chrono::milliseconds reachabilityTimeout = std::chrono::seconds(3);

using HostCheckResult = std::pair<QString, SSHHostReachabilityCheckResult>;

// Appends the entry's result to `finished` when its check ends, so that a batch's results come out
// in the order the checks finished.
QCoro::Task<void> checkInto(std::shared_ptr<SSHHostReachabilityChecking> checker, SSHHostReachabilityTarget target,
                            QString entryID, std::shared_ptr<QList<HostCheckResult>> finished)
{
    try {
        finished->append({ entryID, co_await checker->check(target, reachabilityTimeout) });
    } catch (...) {
        // A check is not supposed to throw; if one does, its host could not be checked.
        const QString description = errorDescription(std::current_exception());
        finished->append({ entryID, SSHHostReachabilityCheckResult::error(description) });
    }
}

QCoro::Task<QList<HostCheckResult>> checkBatch(std::shared_ptr<SSHHostReachabilityChecking> checker,
                                               QList<std::pair<SSHConfigEntry, SSHHostReachabilityTarget>> batch)
{
    auto finished = std::make_shared<QList<HostCheckResult>>();
    // Tasks start at once: every check of the batch is under way before the first is awaited.
    std::vector<QCoro::Task<void>> checks;
    for (const auto &[entry, target] : batch)
        checks.push_back(checkInto(checker, target, entry.id, finished));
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

} // namespace

void AppModel::checkConfigHostReachability()
{
    const QString directoryPath = sshDirectoryPath_;
    if (configHostReachabilityTask_)
        configHostReachabilityTask_->cancel();
    configHostReachabilityTask_.reset();
    const qint64 generation = ++configHostCheckGeneration_;

    QHash<QString, SSHConfigHostReachabilityStatus> statuses;
    QList<std::pair<SSHConfigEntry, SSHHostReachabilityTarget>> work;
    qint64 errorCount = 0;
    for (const SSHConfigEntry &entry : configEntries_) {
        const SSHHostReachabilityResolution resolution = SSHHostReachabilityResolver::resolveTarget(entry);
        switch (resolution.kind()) {
        case SSHHostReachabilityResolution::Kind::invalidConfiguration:
            statuses.insert(entry.id, SSHConfigHostReachabilityStatus::error);
            ++errorCount;
            break;
        case SSHHostReachabilityResolution::Kind::target:
            statuses.insert(entry.id, SSHConfigHostReachabilityStatus::checking);
            work.append({ entry, *resolution.checkTarget() });
            break;
        case SSHHostReachabilityResolution::Kind::unsupported:
            break;
        }
    }
    setConfigHostStatuses(std::move(statuses));
    setCheckingConfigHosts(!work.isEmpty());

    if (work.isEmpty()) {
        showConfigReachabilityErrorSummary(errorCount);
        return;
    }
    const CancellableTaskHandle task;
    configHostReachabilityTask_ = task;
    startOnNextTurn([this, work, directoryPath, generation, errorCount, task] {
        return runReachabilityChecks(work, directoryPath, generation, errorCount, task);
    });
}

QCoro::Task<void> AppModel::runReachabilityChecks(QList<std::pair<SSHConfigEntry, SSHHostReachabilityTarget>> entries,
                                                  QString directoryPath, qint64 generation, qint64 initialErrorCount,
                                                  CancellableTaskHandle task)
{
    // A batch may end after the model is gone; its results then have nowhere to go.
    const QPointer<AppModel> model(this);
    const std::shared_ptr<SSHHostReachabilityChecking> checker = hostReachabilityChecker_;
    qint64 errorCount = initialErrorCount;

    for (qsizetype start = 0; start < entries.size(); start += reachabilityBatchSize) {
        // Cancellation is looked at between batches only; a replaced run's current batch is kept
        // out by the generation instead.
        if (task.isCancelled())
            co_return;
        const QList<HostCheckResult> results = co_await checkBatch(checker, entries.mid(start, reachabilityBatchSize));
        if (!model)
            co_return;
        if (!isCurrentReachabilityRun(generation, directoryPath))
            continue;
        // One update per host, so that the list redraws as results come in.
        for (const auto &[entryID, result] : results) {
            QHash<QString, SSHConfigHostReachabilityStatus> statuses = configHostStatuses_;
            statuses.insert(entryID, statusOf(result));
            setConfigHostStatuses(std::move(statuses));
            if (result.kind() == SSHHostReachabilityCheckResult::Kind::error)
                ++errorCount;
        }
    }

    if (!isCurrentReachabilityRun(generation, directoryPath))
        co_return;
    setCheckingConfigHosts(false);
    configHostReachabilityTask_.reset();
    showConfigReachabilityErrorSummary(errorCount);
}

void AppModel::invalidateConfigHostReachability()
{
    if (configHostReachabilityTask_)
        configHostReachabilityTask_->cancel();
    configHostReachabilityTask_.reset();
    // Results of a run still on their way belong to an older generation and are dropped.
    ++configHostCheckGeneration_;
    setCheckingConfigHosts(false);
    setConfigHostStatuses({});
}

bool AppModel::isCurrentReachabilityRun(qint64 generation, const QString &directoryPath) const
{
    return generation == configHostCheckGeneration_ && isCurrentWorkspace(directoryPath);
}

void AppModel::showConfigReachabilityErrorSummary(qint64 count)
{
    if (count < 1)
        return;
    showNotification(QStringLiteral("Could not fully check %1 %2").arg(count).arg(count == 1 ? "host" : "hosts"),
                     AppNotificationKind::warning);
}

} // namespace velmora
