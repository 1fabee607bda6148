#pragma once

#include "common/SerialExecutor.h"
#include "keys/SSHKeyStorageManaging.h"
#include "keys/SSHKeyStore.h"

namespace velmora {

// Runs every key store operation on one thread of its own, one at a time in call order, so
// that the caller never blocks on key files and no two key-file changes overlap. An ssh-keygen
// run (up to a minute) keeps every later operation waiting.
class SSHKeyStorage final : public SSHKeyStorageManaging {
public:
    explicit SSHKeyStorage(SSHKeyStore keyStore);

    QCoro::Task<void> updateSSHKeygenPath(QString path) override;
    QCoro::Task<SSHKeyInventory> loadKeys(QString directoryPath) override;
    QCoro::Task<QString> publicKeyContents(SSHKeyItem item) override;
    QCoro::Task<QString> privateKeyContents(SSHKeyItem item) override;
    QCoro::Task<void> deleteKey(SSHKeyItem item) override;
    QCoro::Task<void> updateComment(SSHKeyItem item, QString comment) override;
    QCoro::Task<void> changePassphrase(SSHKeyItem item, QString oldPassphrase, QString newPassphrase) override;
    QCoro::Task<SSHKeyRenameResult> rename(SSHKeyItem item, QString newName) override;
    QCoro::Task<QString> duplicate(SSHKeyItem item, QString newName) override;
    QCoro::Task<QString> generateKey(SSHKeyGenerationRequest request, QString directoryPath) override;
    QCoro::Task<QString> availableKeyName(QString baseName, QString directoryPath) override;
    QCoro::Task<QSet<QString>> existingKeyFileNames(QString directoryPath) override;

private:
    // The key store is read and replaced only on the executor's thread, so it needs no lock.
    template<typename F>
    auto withKeyStore(F work)
    {
        return executor_.run([this, work = std::move(work)] { return work(keyStore_); });
    }

    SSHKeyStore keyStore_;
    // Declared last: its destructor waits for queued work, which still uses the key store.
    SerialExecutor executor_;
};

} // namespace velmora
