/*
 * Builds SSHKeyStoreError values and turns each one into its user-facing message. An error holds a
 * kind, a text payload and, for an unusable ssh-keygen, the tool's status. description() switches
 * on the kind and places the payload into fixed English text. For kinds whose text has no payload,
 * the payload is ignored. passphraseChangeFailure chooses between two kinds by inspecting
 * ssh-keygen's transcript.
 */
#include "SSHKeyStoreError.h"

namespace velmora {

SSHKeyStoreError::SSHKeyStoreError(Kind kind, QString payload, std::optional<ExternalToolStatus> toolStatus)
    : kind_(kind)
    , payload_(std::move(payload))
    , toolStatus_(std::move(toolStatus))
{
}

// The payload stays empty because the message comes from the tool status when it has one.
SSHKeyStoreError SSHKeyStoreError::sshKeygenUnavailable(ExternalToolStatus status)
{
    return { Kind::sshKeygenUnavailable, {}, std::move(status) };
}

// The match is case-sensitive. A transcript containing that phrase becomes incorrectOldPassphrase
// and reads "The old passphrase is incorrect." Any other transcript is kept as the payload of
// passphraseChangeFailed.
SSHKeyStoreError SSHKeyStoreError::passphraseChangeFailure(QString transcript)
{
    // OpenSSH's words for a key that the given passphrase does not open; they are not translated.
    if (transcript.contains(QLatin1String("incorrect passphrase supplied")))
        return incorrectOldPassphrase();
    return passphraseChangeFailed(std::move(transcript));
}

QString SSHKeyStoreError::description() const
{
    switch (kind_) {
    case Kind::keyFileMissing:
        return QStringLiteral("The key file does not exist: ") + payload_;
    case Kind::keyNameAlreadyExists:
        return QStringLiteral("A key file named ") + payload_ + QStringLiteral(" already exists.");
    case Kind::keyGenerationFailed:
        // Only a detail without any characters is left out; blanks are still shown.
        return payload_.isEmpty() ? QStringLiteral("Unable to generate the SSH key.")
                                  : QStringLiteral("Unable to generate the SSH key: ") + payload_;
    case Kind::passphraseChangeFailed:
        return payload_.isEmpty() ? QStringLiteral("Unable to change the key passphrase.")
                                  : QStringLiteral("Unable to change the key passphrase: ") + payload_;
    case Kind::incorrectOldPassphrase:
        return QStringLiteral("The old passphrase is incorrect.");
    case Kind::sshDirectoryIsNotDirectory:
        return QStringLiteral("The SSH directory path is not a directory: ") + payload_;
    case Kind::sshKeygenUnavailable:
        // The status's own warning takes precedence. The generic text is used when no status was
        // stored or the status has no warning.
        if (const auto warning = toolStatus_ ? toolStatus_->warningMessage() : std::nullopt)
            return *warning;
        return QStringLiteral("ssh-keygen is unavailable. Choose a valid binary in Settings.");
    case Kind::commentRequiresPublicKey:
        return QStringLiteral("A public key is required to edit the comment.");
    case Kind::emptyKeyName:
        return QStringLiteral("The key name cannot be empty.");
    case Kind::invalidPublicKey:
        return QStringLiteral("The public key file is invalid or unreadable.");
    case Kind::invalidKeyName:
        return QStringLiteral("Use a file name without path separators.");
    case Kind::passphraseChangeRequiresPrivateKey:
        return QStringLiteral("A private key is required to change the passphrase.");
    case Kind::noKeyFilesToRename:
        return QStringLiteral("There are no key files to rename.");
    }
    // Every enumerator returns inside the switch. A value outside the enumeration reaches this
    // line, which asserts in debug builds and is undefined behaviour otherwise.
    Q_UNREACHABLE();
}

} // namespace velmora
