#pragma once

#include "PreferenceValues.h"
#include "SSHConfigEntry.h"
#include "SSHConfigMutation.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

namespace velmora {

// The config storage as the application model awaits it. Every call names the workspace folder
// it works on and reads the file anew; failures are thrown.
class SSHConfigStorageManaging {
public:
    virtual ~SSHConfigStorageManaging() = default;

    // The Host blocks in file order. Throws SSHConfigLoadError::fileMissing when there is no
    // config, FileSystemError or TextEncodingError when it cannot be read.
    virtual QCoro::Task<QList<SSHConfigEntry>> loadEntries(QString directoryPath) = 0;

    // Applies the change and writes the whole file back re-indented, after the numbered backup.
    // An addition creates a missing config first. A new or changed block that ssh would refuse
    // throws SSHConfigCheckError, an update or deletion of a block that changed on disk since it
    // was loaded throws SSHConfigWriterError::hostBlockNotFound, an AddUnlessNamed of an alias the
    // file names throws SSHConfigWriterError::hostAlreadyNamed; none of them writes anything.
    virtual QCoro::Task<void> apply(SSHConfigMutation mutation, QString directoryPath,
                                    SSHConfigHostPropertyIndentation propertyIndentation, int backupLimit) = 0;

    // After a key rename: renamedPaths maps old absolute key paths to new ones. When the
    // workspace has a config it is written back (re-indented, backed up) even if no line changed.
    virtual QCoro::Task<void> renameIdentityFileReferences(QMap<QString, QString> renamedPaths, QString directoryPath,
                                                           SSHConfigHostPropertyIndentation propertyIndentation,
                                                           int backupLimit)
    {
        // Implementations without configuration references to keep up to date have nothing to do.
        (void)renamedPaths;
        (void)directoryPath;
        (void)propertyIndentation;
        (void)backupLimit;
        co_return;
    }

    // Creates an empty config (mode 0600) unless one exists.
    virtual QCoro::Task<void> createEmptyConfig(QString directoryPath) = 0;
};

} // namespace velmora
