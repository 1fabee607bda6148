#pragma once

#include "keys/KeyTypes.h"
#include "keys/SSHKeyStoreError.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

class FileSystem;

// The result of a scan; each list in directory-listing order, unsorted.
struct SSHKeyInventory {
    QList<SSHKeyItem> completePairs;
    QList<SSHKeyItem> otherKeys; // private keys and public keys alone

    friend bool operator==(const SSHKeyInventory &, const SSHKeyInventory &) = default;
};

// Where a rename put the key's files.
struct SSHKeyRenameResult {
    QString primaryPath;                 // the item's new id and filePath
    QMap<QString, QString> renamedPaths; // every file's old path to its new one, unchanged ones included

    friend bool operator==(const SSHKeyRenameResult &, const SSHKeyRenameResult &) = default;
};

// Reads and changes the key files of a workspace folder. A plain value without state between
// calls: every operation reads the disk anew and blocks its caller, so it runs only on the key
// storage executor. Every file-system call goes through the file system seam.
class SSHKeyStore {
public:
    SSHKeyStore(std::shared_ptr<const FileSystem> fileSystem, QString sshKeygenPath);

    [[nodiscard]] const std::shared_ptr<const FileSystem> &fileSystem() const { return fileSystem_; }
    [[nodiscard]] const QString &sshKeygenPath() const { return sshKeygenPath_; }
    [[nodiscard]] SSHKeyStore updatingSSHKeygenPath(QString sshKeygenPath) const;

    // The key files directly inside the folder ("~" allowed). A folder that cannot be listed
    // fails with FileSystemError; files that are not keys are skipped without a message.
    [[nodiscard]] SSHKeyInventory loadKeys(const QString &directoryPath) const;

    // Removes the item's files (a pair's private key first) and stops at the first failure;
    // files that are already gone are skipped.
    void deleteKey(const SSHKeyItem &item) const;

    // Rewrites the public key file as its first line's type and key and the new comment (line
    // feeds become spaces); later lines are dropped. The private key is not touched.
    void updateComment(const SSHKeyItem &item, const QString &comment) const;

    // Renames or copies every file of the item to the new name (a lone public key keeps its
    // ".pub"). Existing files are never replaced; a failure midway undoes the steps before it.
    [[nodiscard]] SSHKeyRenameResult rename(const SSHKeyItem &item, const QString &newName) const;
    // Returns the path of the new primary file.
    [[nodiscard]] QString duplicate(const SSHKeyItem &item, const QString &newName) const;

    // The base name, or the base name with "_1", "_2", … appended, whichever is the first whose
    // key file and ".pub" file are both free; hidden files take a name too.
    [[nodiscard]] QString availableKeyName(const QString &baseName, const QString &directoryPath) const;
    // Names of the visible files (not folders) directly inside the folder.
    [[nodiscard]] QSet<QString> existingKeyFileNames(const QString &directoryPath) const;

    // Runs the configured ssh-keygen (checked first) for a new pair in the folder, creating the
    // folder with mode 0700 when it is missing; the private key gets 0600, the public key 0644.
    // A failed run leaves no key file behind. Returns the private key's path.
    [[nodiscard]] QString generateKey(const SSHKeyGenerationRequest &request, const QString &directoryPath) const;

    // Adds, changes or removes (an empty new passphrase) the private key's passphrase through
    // ssh-keygen. An empty old passphrase means the key has none.
    void changePassphrase(const SSHKeyItem &item, const QString &oldPassphrase, const QString &newPassphrase) const;

private:
    static constexpr QLatin1String publicKeySuffix { ".pub" };
    [[nodiscard]] static QString fileName(const QString &path);

    // The folder with "~" expanded, absolute, without a trailing slash.
    [[nodiscard]] static QString expandedDirectoryPath(const QString &directoryPath);

    // Trimmed; empty, "/" or ":" inside, "." and ".." refused.
    [[nodiscard]] static QString normalizedKeyName(const QString &name);
    // As normalizedKeyName, and a name ending with ".pub" is refused too.
    [[nodiscard]] static QString normalizedGeneratedKeyName(const QString &name);
    // Each line break (CR, LF or CR LF) becomes one space; trimmed.
    [[nodiscard]] static QString normalizedKeyComment(const QString &comment);

    enum class HiddenFiles { included, excluded };
    [[nodiscard]] QSet<QString> keyFileNames(const QString &directoryPath, HiddenFiles hiddenFiles) const;

    struct FileMoves {
        QStringList sources;
        QStringList targets; // corresponding by position
        QString targetPrimaryPath;
    };
    [[nodiscard]] static FileMoves fileMoves(const SSHKeyItem &item, const QString &newName);
    enum class TargetRule { mayBeItsSource, mustBeFree };
    void validateTargets(const FileMoves &moves, TargetRule rule) const;

    // The expanded folder, created with mode 0700 when nothing is there.
    [[nodiscard]] QString preparedSSHDirectory(const QString &directoryPath) const;
    // The configured ssh-keygen after the full check, probe runs included.
    [[nodiscard]] QString validatedSSHKeygenPath() const;
    using FailureOfRun = SSHKeyStoreError (*)(QString detail);
    // A non-zero exit becomes `failure` with the transcript, a run that fails (time-out, launch)
    // `failure` with its text; an unusable ssh-keygen is sshKeygenUnavailable.
    void runSSHKeygen(const QStringList &arguments, const QStringList &responses, FailureOfRun failure) const;

    [[nodiscard]] std::optional<SSHKeyItem> completePairItem(const QString &privateKeyPath,
                                                             const QString &publicKeyPath) const;
    [[nodiscard]] std::optional<SSHKeyItem> standaloneKeyItem(const QString &path) const;
    [[nodiscard]] QDateTime creationDate(const QString &path) const;

    std::shared_ptr<const FileSystem> fileSystem_;
    QString sshKeygenPath_;
};

} // namespace velmora
