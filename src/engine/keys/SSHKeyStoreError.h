#pragma once

#include "common/AppError.h"
#include "keys/ExternalTool.h"

#include <QString>

#include <optional>

namespace velmora {

// The key store's own failures; file-system failures are passed on as FileSystemError.
class SSHKeyStoreError : public AppError {
public:
    enum class Kind {
        keyFileMissing,
        keyNameAlreadyExists,
        keyGenerationFailed,
        passphraseChangeFailed,
        incorrectOldPassphrase,
        sshDirectoryIsNotDirectory,
        sshKeygenUnavailable,
        commentRequiresPublicKey,
        emptyKeyName,
        invalidPublicKey,
        invalidKeyName,
        passphraseChangeRequiresPrivateKey,
        noKeyFilesToRename,
    };

    static SSHKeyStoreError keyFileMissing(QString path) { return { Kind::keyFileMissing, std::move(path) }; }
    static SSHKeyStoreError keyNameAlreadyExists(QString fileName)
    {
        return { Kind::keyNameAlreadyExists, std::move(fileName) };
    }
    static SSHKeyStoreError keyGenerationFailed(QString detail) { return { Kind::keyGenerationFailed, std::move(detail) }; }
    static SSHKeyStoreError passphraseChangeFailed(QString detail)
    {
        return { Kind::passphraseChangeFailed, std::move(detail) };
    }
    // What ssh-keygen's transcript of a failed change means: incorrectOldPassphrase when it could
    // not open the key with the old passphrase, else passphraseChangeFailed with the transcript.
    static SSHKeyStoreError passphraseChangeFailure(QString transcript);
    static SSHKeyStoreError incorrectOldPassphrase() { return { Kind::incorrectOldPassphrase, {} }; }
    static SSHKeyStoreError sshDirectoryIsNotDirectory(QString path)
    {
        return { Kind::sshDirectoryIsNotDirectory, std::move(path) };
    }
    static SSHKeyStoreError sshKeygenUnavailable(ExternalToolStatus status);
    static SSHKeyStoreError commentRequiresPublicKey() { return { Kind::commentRequiresPublicKey, {} }; }
    static SSHKeyStoreError emptyKeyName() { return { Kind::emptyKeyName, {} }; }
    static SSHKeyStoreError invalidPublicKey() { return { Kind::invalidPublicKey, {} }; }
    static SSHKeyStoreError invalidKeyName() { return { Kind::invalidKeyName, {} }; }
    static SSHKeyStoreError passphraseChangeRequiresPrivateKey() { return { Kind::passphraseChangeRequiresPrivateKey, {} }; }
    static SSHKeyStoreError noKeyFilesToRename() { return { Kind::noKeyFilesToRename, {} }; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // The path, file name or detail the case carries; empty for the cases without one.
    [[nodiscard]] const QString &payload() const { return payload_; }
    // Present for sshKeygenUnavailable only.
    [[nodiscard]] const std::optional<ExternalToolStatus> &toolStatus() const { return toolStatus_; }

    [[nodiscard]] QString description() const override;

private:
    SSHKeyStoreError(Kind kind, QString payload, std::optional<ExternalToolStatus> toolStatus = std::nullopt);

    Kind kind_;
    QString payload_;
    std::optional<ExternalToolStatus> toolStatus_;
};

} // namespace velmora
