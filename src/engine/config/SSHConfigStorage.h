#pragma once

#include "SSHConfigStorageManaging.h"
#include "common/SerialExecutor.h"

#include <memory>

namespace velmora {

class FileSystem;
class SSHConfigHostBlockChecking;

// Runs every config operation on one serial executor of its own: operations never overlap, each
// runs to its end in call order, and none blocks the awaiting thread.
class SSHConfigStorage : public SSHConfigStorageManaging {
public:
    // Every added or changed Host block passes the checker before the file is written; without
    // one given, ssh checks it (SSHConfigHostBlockChecker).
    explicit SSHConfigStorage(std::shared_ptr<const FileSystem> fileSystem,
                              std::shared_ptr<const SSHConfigHostBlockChecking> checker = nullptr);
    SSHConfigStorage();

    QCoro::Task<QList<SSHConfigEntry>> loadEntries(QString directoryPath) override;
    QCoro::Task<void> apply(SSHConfigMutation mutation, QString directoryPath,
                            SSHConfigHostPropertyIndentation propertyIndentation, int backupLimit) override;
    QCoro::Task<void> renameIdentityFileReferences(QMap<QString, QString> renamedPaths, QString directoryPath,
                                                   SSHConfigHostPropertyIndentation propertyIndentation,
                                                   int backupLimit) override;
    QCoro::Task<void> createEmptyConfig(QString directoryPath) override;

private:
    std::shared_ptr<const FileSystem> files_;
    std::shared_ptr<const SSHConfigHostBlockChecking> checker_;
    SerialExecutor executor_;
};

} // namespace velmora
