#pragma once

#include "keys/KeyTypes.h"
#include "keys/SSHKeyStore.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

namespace velmora {

// The key store's operations as the application model awaits them. Failures are the key
// store's errors, SSHKeyFileActionError for a key without the file to read, and FileSystemError.
class SSHKeyStorageManaging {
public:
    virtual ~SSHKeyStorageManaging() = default;

    // Operations that start afterwards use the ssh-keygen at this (normalised) path.
    virtual QCoro::Task<void> updateSSHKeygenPath(QString path) { co_return; }
    virtual QCoro::Task<SSHKeyInventory> loadKeys(QString directoryPath) = 0;
    // The key file's text exactly as stored.
    virtual QCoro::Task<QString> publicKeyContents(SSHKeyItem item) = 0;
    virtual QCoro::Task<QString> privateKeyContents(SSHKeyItem item) = 0;
    virtual QCoro::Task<void> deleteKey(SSHKeyItem item) = 0;
    virtual QCoro::Task<void> updateComment(SSHKeyItem item, QString comment) = 0;
    virtual QCoro::Task<void> changePassphrase(SSHKeyItem item, QString oldPassphrase, QString newPassphrase) = 0;
    virtual QCoro::Task<SSHKeyRenameResult> rename(SSHKeyItem item, QString newName) = 0;
    virtual QCoro::Task<QString> duplicate(SSHKeyItem item, QString newName) = 0;
    virtual QCoro::Task<QString> generateKey(SSHKeyGenerationRequest request, QString directoryPath) = 0;
    virtual QCoro::Task<QString> availableKeyName(QString baseName, QString directoryPath) = 0;
    virtual QCoro::Task<QSet<QString>> existingKeyFileNames(QString directoryPath) = 0;
};

} // namespace velmora
