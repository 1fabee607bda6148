#pragma once

#include "SSHKnownHostEntry.h"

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

    // Fetches the host's keys with ssh-keyscan and appends the lines the file does not hold yet,
    // creating the file when needed. Returns how many lines were added. Throws
    // invalidHostToScan or invalidPortToScan before anything runs, keyscanFailed when no key
    // came back.
    virtual QCoro::Task<int> scanAndAddHost(QString host, int port, QString directoryPath, int backupLimit) = 0;

    // Creates an empty known_hosts (mode 0644) unless one exists.
    virtual QCoro::Task<void> createEmptyKnownHosts(QString directoryPath) = 0;
};

} // namespace velmora
