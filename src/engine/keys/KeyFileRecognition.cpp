#include "KeyFileRecognition.h"

#include "common/AppError.h"
#include "common/FileManager.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace velmora::keyfiles {

namespace {

const QLatin1String openSSHBeginLine("-----BEGIN OPENSSH PRIVATE KEY-----");
const QLatin1String encryptedPKCS8BeginLine("-----BEGIN ENCRYPTED PRIVATE KEY-----");

// The first begin line found decides; an encrypted PKCS#8 begin line does not contain the
// unencrypted one, so such a file is not recognised.
struct PrivateKeyFormat {
    QLatin1String beginLine;
    QLatin1String displayType;
};
const PrivateKeyFormat privateKeyFormats[] = {
    { openSSHBeginLine, QLatin1String("OpenSSH Private Key") },
    { QLatin1String("-----BEGIN RSA PRIVATE KEY-----"), QLatin1String("RSA Private Key") },
    { QLatin1String("-----BEGIN EC PRIVATE KEY-----"), QLatin1String("EC Private Key") },
    { QLatin1String("-----BEGIN DSA PRIVATE KEY-----"), QLatin1String("DSA Private Key") },
    { QLatin1String("-----BEGIN PRIVATE KEY-----"), QLatin1String("Private Key") },
};

const QByteArray openSSHMagic("openssh-key-v1\0", 15);

std::optional<QString> readKeyFileText(const FileManager &files, const QString &path)
{
    QByteArray bytes;
    try {
        bytes = files.readRegularFile(path, maximumKeyFileSize + 1);
    } catch (const FileSystemError &) {
        return std::nullopt;
    }
    // Judging a larger file by its first megabyte could misread it; no key file is that large.
    if (bytes.size() > maximumKeyFileSize)
        return std::nullopt;
    return decodeUtf8Strict(bytes);
}

} // namespace

std::optional<PrivateKeyMetadata> readPrivateKeyMetadata(const FileManager &files, const QString &path)
{
    const auto contents = readKeyFileText(files, path);
    return contents ? privateKeyMetadata(*contents) : std::nullopt;
}

std::optional<PublicKey> readPublicKey(const FileManager &files, const QString &path)
{
    const auto contents = readKeyFileText(files, path);
    return contents ? publicKey(*contents) : std::nullopt;
}

std::optional<PrivateKeyMetadata> privateKeyMetadata(const QString &contents)
{
    if (text::trimmedWhitespaceAndNewlines(contents).isEmpty())
        return std::nullopt;
    for (const PrivateKeyFormat &format : privateKeyFormats) {
        if (contents.contains(format.beginLine))
            return PrivateKeyMetadata { format.displayType, isPassphraseProtectedPrivateKey(contents) };
    }
    return std::nullopt;
}

std::optional<PublicKey> publicKey(const QString &contents)
{
    const QStringList lines = text::nonEmptyLines(contents);
    if (lines.isEmpty())
        return std::nullopt;
    const QStringList pieces = text::splitAtSpaces(lines.first());
    if (pieces.size() < 2 || !isSupportedPublicKeyType(pieces.at(0)))
        return std::nullopt;
    const auto blob = decodeBase64Strict(pieces.at(1));
    if (!blob)
        return std::nullopt;
    const QString comment = pieces.size() > 2 ? pieces.mid(2).join(QLatin1Char(' ')) : QStringLiteral("No comment");
    return PublicKey { pieces.at(0), comment, fingerprint(*blob) };
}

bool isSupportedPublicKeyType(const QString &type)
{
    return type == QLatin1String("ssh-ed25519") || type == QLatin1String("ssh-rsa")
        || type.startsWith(QLatin1String("ecdsa-")) || type.startsWith(QLatin1String("sk-"));
}

QString displayName(const QString &type)
{
    if (type == QLatin1String("ssh-ed25519"))
        return QStringLiteral("ED25519");
    if (type == QLatin1String("ssh-rsa"))
        return QStringLiteral("RSA");
    if (type.startsWith(QLatin1String("ecdsa-")))
        return QStringLiteral("ECDSA");
    if (type.startsWith(QLatin1String("sk-ssh-ed25519")))
        return QStringLiteral("Security Key ED25519");
    if (type.startsWith(QLatin1String("sk-ecdsa")))
        return QStringLiteral("Security Key ECDSA");
    return type;
}

bool isPassphraseProtectedPrivateKey(const QString &contents)
{
    if (contents.contains(encryptedPKCS8BeginLine) || contents.contains(QLatin1String("Proc-Type: 4,ENCRYPTED"))
        || contents.contains(QLatin1String("DEK-Info:")))
        return true;
    if (!contents.contains(openSSHBeginLine))
        return false;
    const auto cipher = openSSHPrivateKeyCipherName(contents);
    return cipher && *cipher != QLatin1String("none");
}

std::optional<QString> openSSHPrivateKeyCipherName(const QString &contents)
{
    QString body;
    for (const QString &line : text::nonEmptyLines(contents)) {
        if (!line.startsWith(QLatin1String("-----")))
            body += line;
    }
    const auto decoded = decodeBase64Strict(body);
    if (!decoded || !decoded->startsWith(openSSHMagic))
        return std::nullopt;
    qsizetype offset = openSSHMagic.size();
    const auto cipher = readOpenSSHString(*decoded, offset);
    if (!cipher)
        return std::nullopt;
    return decodeUtf8Strict(*cipher);
}

std::optional<QByteArray> readOpenSSHString(const QByteArray &data, qsizetype &offset)
{
    if (offset < 0 || offset + 4 > data.size())
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(data.constData() + offset);
    offset += 4;
    if (static_cast<qint64>(length) > data.size() - offset)
        return std::nullopt;
    const QByteArray result = data.mid(offset, length);
    offset += length;
    return result;
}

QString fingerprint(const QByteArray &publicKeyBlob)
{
    const QByteArray digest = QCryptographicHash::hash(publicKeyBlob, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:")
        + QString::fromLatin1(digest.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

} // namespace velmora::keyfiles
