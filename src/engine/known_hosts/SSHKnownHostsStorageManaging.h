#pragma once

#include "SSHKnownHostEntry.h"
#include "SSHScannedHostKey.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace velmora {

// The known_hosts storage as the application model awaits it. Each call names the workspace
// folder, reads the file anew and does its work off the awaiting thread; failures are thrown.
class SSHKnownHostsStorageManaging {
public:
    virtual ~SSHKnownHostsStorageManaging() = default;

    // The entries in file order. Throws SSHKnownHostsError::fileMissing when there is no file.
    virtual QCoro::Task<QList<SSHKnownHostEntry>> loadEntries(QString directoryPath) = 0;

    // Removes the entry's line: where it was loaded if it is still there, else the first line
    // equal to it. Throws fileMissing, or entryNotFound (nothing written) when no line equals it.
    virtual QCoro::Task<void> deleteEntry(SSHKnownHostEntry entry, QString directoryPath, int backupLimit) = 0;

    // Fetches the host's keys with ssh-keyscan, in the order it printed them; writes nothing.
    // Throws invalidHostToScan or invalidPortToScan before anything runs, keyscanFailed when no
    // key came back.
    virtual QCoro::Task<QList<SSHScannedHostKey>> scanHost(QString host, int port) = 0;

    // Appends the keys whose lines the file does not hold yet, creating the file when needed, and
    // returns those it appended. Keys are compared with the file only, not with each other.
    virtual QCoro::Task<QList<SSHScannedHostKey>> addHostKeys(QList<SSHScannedHostKey> keys, QString directoryPath,
                                                              int backupLimit) = 0;

    // Creates an empty known_hosts (mode 0644) unless one exists.
    virtual QCoro::Task<void> createEmptyKnownHosts(QString directoryPath) = 0;
};

} // namespace velmora
