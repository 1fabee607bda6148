#pragma once

#include "keys/KeyTypes.h"
#include "keys/SSHKeyStoreError.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class FileManager;

// The result of a scan; each list in directory-listing order, unsorted.
struct SSHKeyInventory {
    QList<SSHKeyItem> completePairs;
    QList<SSHKeyItem> otherKeys; // private keys and public keys alone

    friend bool operator==(const SSHKeyInventory &, const SSHKeyInventory &) = default;
};

// Reads and changes the key files of a workspace folder. A plain value without state between
// calls: every operation reads the disk anew and blocks its caller, so it runs only on the key
// storage executor. Every file-system call goes through the file manager.
class SSHKeyStore {
public:
    SSHKeyStore(std::shared_ptr<const FileManager> fileManager, QString sshKeygenPath);

    [[nodiscard]] const std::shared_ptr<const FileManager> &fileManager() const { return fileManager_; }
    [[nodiscard]] const QString &sshKeygenPath() const { return sshKeygenPath_; }
    [[nodiscard]] SSHKeyStore updatingSSHKeygenPath(QString sshKeygenPath) const;

    // The key files directly inside the folder ("~" allowed). A folder that cannot be listed
    // fails with FileSystemError; files that are not keys are skipped without a message.
    [[nodiscard]] SSHKeyInventory loadKeys(const QString &directoryPath) const;

private:
    // The folder with "~" expanded, absolute, without a trailing slash.
    [[nodiscard]] static QString expandedDirectoryPath(const QString &directoryPath);

    [[nodiscard]] std::optional<SSHKeyItem> completePairItem(const QString &privateKeyPath,
                                                             const QString &publicKeyPath) const;
    [[nodiscard]] std::optional<SSHKeyItem> standaloneKeyItem(const QString &path) const;
    [[nodiscard]] QDateTime creationDate(const QString &path) const;

    std::shared_ptr<const FileManager> fileManager_;
    QString sshKeygenPath_;
};

} // namespace velmora
