#include "KeyFileRecognition.h"

#include "common/AppError.h"
#include "common/FileSystem.h"
#include "common/Sha256.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"

#include <QStringMatcher>
#include <QtEndian>

namespace velmora::keyfiles {

namespace {

// Every file of the workspace is searched for these, so their Boyer-Moore tables are built once.
const QStringMatcher openSSHBeginLine(u"-----BEGIN OPENSSH PRIVATE KEY-----");
const QStringMatcher encryptedPKCS8BeginLine(u"-----BEGIN ENCRYPTED PRIVATE KEY-----");
const QStringMatcher encryptedPEMHeader(u"Proc-Type: 4,ENCRYPTED");
const QStringMatcher encryptionInfoPEMHeader(u"DEK-Info:");

bool contains(const QString &text, const QStringMatcher &pattern) { return pattern.indexIn(text) >= 0; }

// The first begin line found decides.
struct PrivateKeyFormat {
    const QStringMatcher &beginLine;
    QLatin1String displayType;
};
const QStringMatcher rsaBeginLine(u"-----BEGIN RSA PRIVATE KEY-----");
const QStringMatcher ecBeginLine(u"-----BEGIN EC PRIVATE KEY-----");
const QStringMatcher dsaBeginLine(u"-----BEGIN DSA PRIVATE KEY-----");
const QStringMatcher pkcs8BeginLine(u"-----BEGIN PRIVATE KEY-----");
const PrivateKeyFormat privateKeyFormats[] = {
    { openSSHBeginLine, QLatin1String("OpenSSH Private Key") },
    { rsaBeginLine, QLatin1String("RSA Private Key") },
    { ecBeginLine, QLatin1String("EC Private Key") },
    { dsaBeginLine, QLatin1String("DSA Private Key") },
    { pkcs8BeginLine, QLatin1String("Private Key") },
    // As `ssh-keygen -p -m PKCS8` writes a key with a passphrase; its begin line does not contain
    // the unencrypted one.
    { encryptedPKCS8BeginLine, QLatin1String("Private Key") },
};

const QByteArray openSSHMagic("openssh-key-v1\0", 15);

std::optional<QString> readKeyFileText(const FileSystem &files, const QString &path)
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

std::optional<PrivateKeyMetadata> readPrivateKeyMetadata(const FileSystem &files, const QString &path)
{
    const auto contents = readKeyFileText(files, path);
    return contents ? privateKeyMetadata(*contents) : std::nullopt;
}

std::optional<PublicKey> readPublicKey(const FileSystem &files, const QString &path)
{
    const auto contents = readKeyFileText(files, path);
    return contents ? publicKey(*contents) : std::nullopt;
}

std::optional<PrivateKeyMetadata> privateKeyMetadata(const QString &contents)
{
    if (std::all_of(contents.begin(), contents.end(), [](QChar c) { return text::isWhitespaceOrNewline(c.unicode()); }))
        return std::nullopt;
    for (const PrivateKeyFormat &format : privateKeyFormats) {
        if (contains(contents, format.beginLine))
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
    if (contains(contents, encryptedPKCS8BeginLine) || contains(contents, encryptedPEMHeader)
        || contains(contents, encryptionInfoPEMHeader))
        return true;
    if (!contains(contents, openSSHBeginLine))
        return false;
    const auto cipher = openSSHPrivateKeyCipherName(contents);
    return cipher && *cipher != QLatin1String("none");
}

std::optional<QString> openSSHPrivateKeyCipherName(const QString &contents)
{
    // The lines other than the armour joined, written straight into bytes: text outside ASCII
    // cannot be base64 anyway.
    QByteArray body(contents.size(), Qt::Uninitialized);
    char *const bodyStart = body.data();
    char *bodyEnd = bodyStart;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= contents.size(); ++i) {
        if (i < contents.size() && !text::isNewline(contents.at(i).unicode()))
            continue;
        const QStringView line = QStringView(contents).mid(lineStart, i - lineStart);
        lineStart = i + 1;
        if (line.startsWith(u"-----"))
            continue;
        for (const QChar c : line) {
            if (c.unicode() > 0x7F)
                return std::nullopt;
            *bodyEnd++ = static_cast<char>(c.unicode());
        }
    }
    body.truncate(bodyEnd - bodyStart);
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
    return sshFingerprint(sha256(publicKeyBlob));
}

} // namespace velmora::keyfiles
