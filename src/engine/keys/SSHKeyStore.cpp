#include "SSHKeyStore.h"

#include "common/FileSystem.h"
#include "common/Parallel.h"
#include "common/Paths.h"
#include "keys/KeyFileRecognition.h"

#include <QDir>
#include <QSet>

namespace velmora {

namespace {

// A key file is read in microseconds from the page cache: a workspace of fewer files is read on
// the calling thread, since starting the pool's threads and handing files out costs more CPU
// than it saves (a thousand pairs included).
constexpr size_t filesReadInParallel = 2048;

// The path extension, compared case-sensitively: "id_rsa.PUB" is not a public key file by name.
bool hasPublicKeyExtension(const QString &name)
{
    const QLatin1String suffix(".pub");
    return name.size() > suffix.size() && name.endsWith(suffix);
}

} // namespace

SSHKeyStore::SSHKeyStore(std::shared_ptr<const FileSystem> fileSystem, QString sshKeygenPath)
    : fileSystem_(std::move(fileSystem))
    , sshKeygenPath_(std::move(sshKeygenPath))
{
    Q_ASSERT(fileSystem_);
}

SSHKeyStore SSHKeyStore::updatingSSHKeygenPath(QString sshKeygenPath) const
{
    return SSHKeyStore(fileSystem_, std::move(sshKeygenPath));
}

QString SSHKeyStore::fileName(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

SSHKeyInventory SSHKeyStore::loadKeys(const QString &directoryPath) const
{
    const QString directory = expandedDirectoryPath(directoryPath);
    // Only regular files (after links) are candidates: a FIFO or device node must never be read.
    std::vector<FileSystem::Entry> files;
    for (FileSystem::Entry &entry : fileSystem_->contentsOfDirectory(directory)) {
        if (!entry.isHidden && entry.isRegularFile)
            files.push_back(std::move(entry));
    }

    // Files are read and recognised on the pool's threads, a workspace of many keys being bound by
    // file-system calls; the results are collected in listing order.
    std::vector<const FileSystem::Entry *> privateKeyCandidates;
    for (const FileSystem::Entry &file : files) {
        if (!hasPublicKeyExtension(file.name))
            privateKeyCandidates.push_back(&file);
    }
    // The public key is looked up on disk, so it need not have been listed.
    auto pairs = mappedInParallelFrom<std::vector<std::optional<SSHKeyItem>>>(
        filesReadInParallel, privateKeyCandidates, [this](const FileSystem::Entry *file) {
            return completePairItem(file->path, file->path + publicKeySuffix);
        });

    SSHKeyInventory inventory;
    QSet<QString> pairedPaths;
    for (std::optional<SSHKeyItem> &pair : pairs) {
        if (pair) {
            pairedPaths.insert(*pair->privateKeyPath);
            pairedPaths.insert(*pair->publicKeyPath);
            inventory.completePairs.append(std::move(*pair));
        }
    }
    std::vector<const FileSystem::Entry *> unpaired;
    for (const FileSystem::Entry &file : files) {
        if (!pairedPaths.contains(file.path))
            unpaired.push_back(&file);
    }
    auto keys = mappedInParallelFrom<std::vector<std::optional<SSHKeyItem>>>(
        filesReadInParallel, unpaired, [this](const FileSystem::Entry *file) { return standaloneKeyItem(file->path); });
    for (std::optional<SSHKeyItem> &key : keys) {
        if (key)
            inventory.otherKeys.append(std::move(*key));
    }
    return inventory;
}

QString SSHKeyStore::expandedDirectoryPath(const QString &directoryPath)
{
    QString expanded = paths::expandTilde(directoryPath);
    if (!QDir::isAbsolutePath(expanded))
        expanded = QDir::current().absoluteFilePath(expanded);
    while (expanded.size() > 1 && expanded.endsWith(QLatin1Char('/')))
        expanded.chop(1);
    return expanded;
}

std::optional<SSHKeyItem> SSHKeyStore::completePairItem(const QString &privateKeyPath,
                                                        const QString &publicKeyPath) const
{
    const auto privateKey = keyfiles::readPrivateKeyMetadata(*fileSystem_, privateKeyPath);
    if (!privateKey)
        return std::nullopt;
    const auto publicKey = keyfiles::readPublicKey(*fileSystem_, publicKeyPath);
    if (!publicKey)
        return std::nullopt;
    // The pair shows the public key's algorithm and the private key file's protection.
    return SSHKeyItem {
        .id = privateKeyPath,
        .name = fileName(privateKeyPath),
        .publicKeyPath = publicKeyPath,
        .privateKeyPath = privateKeyPath,
        .filePath = privateKeyPath,
        .kind = SSHKeyKind::completePair,
        .type = keyfiles::displayName(publicKey->type),
        .fingerprint = publicKey->fingerprint,
        .comment = publicKey->comment,
        .createdAt = creationDate(privateKeyPath),
        .isPassphraseProtected = privateKey->isPassphraseProtected,
    };
}

std::optional<SSHKeyItem> SSHKeyStore::standaloneKeyItem(const QString &path) const
{
    if (hasPublicKeyExtension(fileName(path))) {
        if (const auto publicKey = keyfiles::readPublicKey(*fileSystem_, path)) {
            return SSHKeyItem {
                .id = path,
                .name = fileName(path),
                .publicKeyPath = path,
                .privateKeyPath = std::nullopt,
                .filePath = path,
                .kind = SSHKeyKind::publicKey,
                .type = keyfiles::displayName(publicKey->type),
                .fingerprint = publicKey->fingerprint,
                .comment = publicKey->comment,
                .createdAt = creationDate(path),
                .isPassphraseProtected = false,
            };
        }
    }
    // A ".pub" file that holds no valid public key may still be a private key.
    if (const auto privateKey = keyfiles::readPrivateKeyMetadata(*fileSystem_, path)) {
        return SSHKeyItem {
            .id = path,
            .name = fileName(path),
            .publicKeyPath = std::nullopt,
            .privateKeyPath = path,
            .filePath = path,
            .kind = SSHKeyKind::privateKey,
            .type = privateKey->type,
            .fingerprint = QStringLiteral("Unavailable"),
            .comment = QStringLiteral("No public key"),
            .createdAt = creationDate(path),
            .isPassphraseProtected = privateKey->isPassphraseProtected,
        };
    }
    return std::nullopt;
}

QDateTime SSHKeyStore::creationDate(const QString &path) const
{
    return fileSystem_->creationDate(path).value_or(QDateTime::currentDateTimeUtc());
}

} // namespace velmora
