#include "AppModel.h"

namespace velmora {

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

// Placeholders until the checks themselves are built: no run starts.

void AppModel::checkConfigHostReachability() { }

QCoro::Task<void> AppModel::runReachabilityChecks(QList<std::pair<SSHConfigEntry, SSHHostReachabilityTarget>>, QString,
                                                  qint64, qint64, CancellableTaskHandle)
{
    co_return;
}

} // namespace velmora
