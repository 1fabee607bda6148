#pragma once

#include "SSHKnownHostsError.h"
#include "SSHKnownHostsStorageManaging.h"

#include <chrono>
#include <memory>

namespace velmora {

class FileSystem;

struct SSHKeyscanLimits {
    // ssh-keyscan's own time-out is per connection; this ends a run that hangs regardless.
    std::chrono::milliseconds runLimit { std::chrono::seconds(60) };
    // How long it may take to end after the terminate request before it is killed.
    std::chrono::milliseconds terminationGrace { std::chrono::seconds(2) };
};

// Reads and changes the workspace's known_hosts. Holds no state between calls. Changes of one
// file are serialised inside this process, so a delete and an addition never lose each other's
// lines; the ssh-keyscan runs themselves overlap freely.
class SSHKnownHostsStorage : public SSHKnownHostsStorageManaging {
public:
    static inline const QString defaultKeyscanPath = QStringLiteral("/usr/bin/ssh-keyscan");

    SSHKnownHostsStorage();
    SSHKnownHostsStorage(std::shared_ptr<const FileSystem> fileSystem, QString keyscanPath,
                         SSHKeyscanLimits keyscanLimits = {});

    QCoro::Task<QList<SSHKnownHostEntry>> loadEntries(QString directoryPath) override;
    QCoro::Task<void> deleteEntry(SSHKnownHostEntry entry, QString directoryPath, int backupLimit) override;
    QCoro::Task<QList<SSHScannedHostKey>> scanHost(QString host, int port) override;
    QCoro::Task<QList<SSHScannedHostKey>> addHostKeys(QList<SSHScannedHostKey> keys, QString directoryPath,
                                                      int backupLimit) override;
    QCoro::Task<void> createEmptyKnownHosts(QString directoryPath) override;

    // Never fails: lines that are not entries (blank, comments, too few fields, a key that is not
    // base64) are skipped but still counted.
    [[nodiscard]] static QList<SSHKnownHostEntry> parse(const QString &contents);

private:
    std::shared_ptr<const FileSystem> files_;
    QString keyscanPath_;
    SSHKeyscanLimits keyscanLimits_;
};

} // namespace velmora
