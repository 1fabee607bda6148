#pragma once

// What a workspace file is: a private key, a public key, or neither. Internal to the key store.
// Nothing here fails: unreadable or unrecognised input yields absent or false. Private key
// material never leaves these functions, only its display type and encryption flag.

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

class FileSystem;

namespace keyfiles {

// Key files are a few kilobytes; anything larger is not read as a key.
inline constexpr qint64 maximumKeyFileSize = 1024 * 1024;

struct PublicKey {
    QString type;        // as written, e.g. "ssh-ed25519"
    QString comment;     // "No comment" when the line has none
    QString fingerprint; // "SHA256:" and the unpadded base64 digest of the key blob

    friend bool operator==(const PublicKey &, const PublicKey &) = default;
};

struct PrivateKeyMetadata {
    QString type; // display type, e.g. "OpenSSH Private Key"
    bool isPassphraseProtected = false;

    friend bool operator==(const PrivateKeyMetadata &, const PrivateKeyMetadata &) = default;
};

// Read through the file system seam: regular files only (after links), at most maximumKeyFileSize
// bytes, strict UTF-8.
[[nodiscard]] std::optional<PrivateKeyMetadata> readPrivateKeyMetadata(const FileSystem &files, const QString &path);
[[nodiscard]] std::optional<PublicKey> readPublicKey(const FileSystem &files, const QString &path);

[[nodiscard]] std::optional<PrivateKeyMetadata> privateKeyMetadata(const QString &contents);
[[nodiscard]] std::optional<PublicKey> publicKey(const QString &contents);

[[nodiscard]] bool isSupportedPublicKeyType(const QString &type);
// The Keys tab's name for a public key type ("ED25519", "ECDSA", …).
[[nodiscard]] QString displayName(const QString &type);

[[nodiscard]] bool isPassphraseProtectedPrivateKey(const QString &contents);
[[nodiscard]] std::optional<QString> openSSHPrivateKeyCipherName(const QString &contents);
// An RFC 4251 string at offset; advances offset past what it read.
[[nodiscard]] std::optional<QByteArray> readOpenSSHString(const QByteArray &data, qsizetype &offset);
[[nodiscard]] QString fingerprint(const QByteArray &publicKeyBlob);

} // namespace keyfiles
} // namespace velmora
