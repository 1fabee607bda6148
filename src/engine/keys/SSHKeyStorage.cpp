/*
 * Exposes the blocking SSHKeyStore through the awaitable SSHKeyStorageManaging interface. Every
 * method except updateSSHKeygenPath copies its arguments into a lambda and passes it to
 * withKeyStore, which queues the lambda on executor_ to run against keyStore_. Parameters are
 * taken by value and captured by copy, so queued work never refers to the caller's variables after
 * the call returns.
 */
#include "SSHKeyStorage.h"

#include "common/AppError.h"
#include "common/FileSystem.h"
#include "common/TextFile.h"
#include "keys/KeyFileRecognition.h"
#include "keys/SSHKeyFileActionError.h"

namespace velmora {

SSHKeyStorage::SSHKeyStorage(SSHKeyStore keyStore)
    : keyStore_(std::move(keyStore))
{
}

QCoro::Task<void> SSHKeyStorage::updateSSHKeygenPath(QString path)
{
    // This does not go through withKeyStore because it replaces keyStore_ rather than reading it.
    // A new store with the same file system and the given path is assigned on the executor, so
    // operations queued before this call keep the old path and operations queued after it use the
    // new one.
    return executor_.run([this, path] { keyStore_ = keyStore_.updatingSSHKeygenPath(path); });
}

QCoro::Task<SSHKeyInventory> SSHKeyStorage::loadKeys(QString directoryPath)
{
    return withKeyStore([directoryPath](const SSHKeyStore &store) { return store.loadKeys(directoryPath); });
}

QCoro::Task<QString> SSHKeyStorage::publicKeyContents(SSHKeyItem item)
{
    return withKeyStore([item](const SSHKeyStore &store) {
        // Items built from a lone private key carry no public key path, so the request is refused
        // before any file is accessed.
        if (!item.publicKeyPath)
            throw SSHKeyFileActionError(SSHKeyFileActionError::Kind::missingPublicKey);
        // The file is read through the store's own file system, capped at the same
        // keyfiles::maximumKeyFileSize that updateComment applies to public keys.
        return TextFile::readUtf8(*store.fileSystem(), *item.publicKeyPath, keyfiles::maximumKeyFileSize);
    });
}

QCoro::Task<QString> SSHKeyStorage::privateKeyContents(SSHKeyItem item)
{
    return withKeyStore([item](const SSHKeyStore &store) {
        if (!item.privateKeyPath)
            throw SSHKeyFileActionError(SSHKeyFileActionError::Kind::missingPrivateKey);
        return TextFile::readUtf8(*store.fileSystem(), *item.privateKeyPath, keyfiles::maximumKeyFileSize);
    });
}

QCoro::Task<void> SSHKeyStorage::deleteKey(SSHKeyItem item)
{
    return withKeyStore([item](const SSHKeyStore &store) { store.deleteKey(item); });
}

QCoro::Task<void> SSHKeyStorage::updateComment(SSHKeyItem item, QString comment)
{
    return withKeyStore([item, comment](const SSHKeyStore &store) { store.updateComment(item, comment); });
}

QCoro::Task<void> SSHKeyStorage::changePassphrase(SSHKeyItem item, QString oldPassphrase, QString newPassphrase)
{
    return withKeyStore([item, oldPassphrase, newPassphrase](const SSHKeyStore &store) {
        store.changePassphrase(item, oldPassphrase, newPassphrase);
    });
}

QCoro::Task<SSHKeyRenameResult> SSHKeyStorage::rename(SSHKeyItem item, QString newName)
{
    return withKeyStore([item, newName](const SSHKeyStore &store) { return store.rename(item, newName); });
}

QCoro::Task<QString> SSHKeyStorage::duplicate(SSHKeyItem item, QString newName)
{
    return withKeyStore([item, newName](const SSHKeyStore &store) { return store.duplicate(item, newName); });
}

QCoro::Task<QString> SSHKeyStorage::generateKey(SSHKeyGenerationRequest request, QString directoryPath)
{
    return withKeyStore(
        [request, directoryPath](const SSHKeyStore &store) { return store.generateKey(request, directoryPath); });
}

QCoro::Task<QString> SSHKeyStorage::availableKeyName(QString baseName, QString directoryPath)
{
    return withKeyStore(
        [baseName, directoryPath](const SSHKeyStore &store) { return store.availableKeyName(baseName, directoryPath); });
}

QCoro::Task<QSet<QString>> SSHKeyStorage::existingKeyFileNames(QString directoryPath)
{
    return withKeyStore(
        [directoryPath](const SSHKeyStore &store) { return store.existingKeyFileNames(directoryPath); });
}

} // namespace velmora
