/*
 * Checks whether each host in the loaded SSH config can be reached, and keeps the per-entry status
 * table the interface reads. checkConfigHostReachability stops any earlier run and sorts each
 * entry into error, checking or no status. It publishes that table at once and hands the checkable
 * targets to reachabilityRuns_. That run's callbacks update single entries, then end the busy flag
 * and show a warning summary. Both callbacks compare the directory captured at start with the
 * current workspace, so a run begun elsewhere changes nothing. invalidateConfigHostReachability
 * stops the run and clears the table.
 */
#include "AppModel.h"

#include "remote/SSHHostReachabilityResolver.h"

namespace velmora {

void AppModel::checkConfigHostReachability()
{
    const QString directoryPath = sshDirectoryPath_;
    // Stopped before the new table is built, so callbacks of an earlier run cannot write into it.
    reachabilityRuns_.stop();

    QHash<QString, SSHConfigHostReachabilityStatus> statuses;
    ConfigHostReachabilityRuns::Work work;
    qint64 errorCount = 0;
    for (const SSHConfigEntry &entry : configEntries()) {
        const SSHHostReachabilityResolution resolution = SSHHostReachabilityResolver::resolveTarget(entry);
        // An entry makes its id anew at each call.
        const QString id = resolution.kind() == SSHHostReachabilityResolution::Kind::unsupported ? QString() : entry.id();
        // Unsupported entries are never inserted, so they have no status at all; invalid ones are
        // marked error without any check and counted.
        switch (resolution.kind()) {
        case SSHHostReachabilityResolution::Kind::invalidConfiguration:
            statuses.insert(id, SSHConfigHostReachabilityStatus::error);
            ++errorCount;
            break;
        case SSHHostReachabilityResolution::Kind::target:
            statuses.insert(id, SSHConfigHostReachabilityStatus::checking);
            work.append({ id, *resolution.checkTarget() });
            break;
        case SSHHostReachabilityResolution::Kind::unsupported:
            break;
        }
    }
    setConfigHostStatuses(std::move(statuses));
    setCheckingConfigHosts(!work.isEmpty());

    // With nothing to check the summary comes at once: three invalid entries and no targets give
    // "Could not fully check 3 hosts".
    if (work.isEmpty()) {
        showConfigReachabilityErrorSummary(errorCount);
        return;
    }
    ConfigHostReachabilityRuns::Reports reports;
    reports.result = [this, directoryPath](const QString &entryID, SSHConfigHostReachabilityStatus status) {
        if (!isCurrentWorkspace(directoryPath))
            return;
        // Changed in place: copying the table for each of thousands of results would be quadratic.
        configHostStatuses_.insert(entryID, status);
        emit configHostStatusChanged(entryID);
    };
    reports.finished = [this, directoryPath](qint64 count) {
        if (!isCurrentWorkspace(directoryPath))
            return;
        setCheckingConfigHosts(false);
        showConfigReachabilityErrorSummary(count);
    };
    reachabilityRuns_.start(hostReachabilityChecker_, std::move(work), errorCount, std::move(reports), this);
}

void AppModel::invalidateConfigHostReachability()
{
    reachabilityRuns_.stop();
    setCheckingConfigHosts(false);
    setConfigHostStatuses({});
}

void AppModel::showConfigReachabilityErrorSummary(qint64 count)
{
    // Zero or a negative count shows nothing; 1 reads "host", any other count reads "hosts".
    if (count < 1)
        return;
    showNotification(QStringLiteral("Could not fully check %1 %2").arg(count).arg(count == 1 ? "host" : "hosts"),
                     AppNotificationKind::warning);
}

} // namespace velmora
