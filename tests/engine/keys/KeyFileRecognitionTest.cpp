#include "keys/KeyFileRecognition.h"

#include "common/FileSystem.h"

#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::keyfiles;

namespace {

QByteArray sshString(const QByteArray &bytes)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), length.data());
    return length + bytes;
}

// An OpenSSH private key file whose body is the magic followed by the given bytes, wrapped
// at 70 columns as ssh-keygen writes it.
QString openSSHKey(const QByteArray &afterMagic, const QByteArray &magic = QByteArray("openssh-key-v1\0", 15))
{
    const QByteArray body = (magic + afterMagic).toBase64();
    QString text = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    for (qsizetype i = 0; i < body.size(); i += 70)
        text += QString::fromLatin1(body.mid(i, 70)) + QLatin1Char('\n');
    return text + QStringLiteral("-----END OPENSSH PRIVATE KEY-----\n");
}

const QString blob = QStringLiteral("YWJjZA=="); // "abcd": padded, so an unpadded copy is wrong

} // namespace

TEST(KeyFileRecognition, PublicKeyLines)
{
    struct Case {
        const char *what;
        QString contents;
        std::optional<QString> type;
        QString comment;
    };
    const Case cases[] = {
        { "plain", "ssh-ed25519 " + blob + " me@host\n", "ssh-ed25519", "me@host" },
        { "CR LF", "ssh-rsa " + blob + " me@host\r\nsecond line\r\n", "ssh-rsa", "me@host" },
        { "no comment", "ecdsa-sha2-nistp256 " + blob, "ecdsa-sha2-nistp256", "No comment" },
        { "runs of spaces", "  ssh-ed25519  " + blob + "  me  at  home  ", "ssh-ed25519", "me at home" },
        { "tab in comment", "ssh-ed25519 " + blob + " a\tb", "ssh-ed25519", "a\tb" },
        { "empty first lines", "\n\r\nssh-ed25519 " + blob + " c", "ssh-ed25519", "c" },
        { "security key", "sk-ssh-ed25519@openssh.com " + blob, "sk-ssh-ed25519@openssh.com", "No comment" },
        { "first line of spaces", "   \nssh-ed25519 " + blob, std::nullopt, {} },
        { "tab-separated", "ssh-ed25519\t" + blob + " me", std::nullopt, {} },
        { "unpadded base64", "ssh-ed25519 YWJjZA me", std::nullopt, {} },
        { "bad base64", "ssh-ed25519 YWJj*A== me", std::nullopt, {} },
        { "unsupported type", "ssh-dss " + blob, std::nullopt, {} },
        { "type alone", "ssh-ed25519\n" + blob, std::nullopt, {} },
        { "known_hosts line", "host.example ssh-ed25519 " + blob, std::nullopt, {} },
        { "empty", "", std::nullopt, {} },
    };
    for (const Case &c : cases) {
        const auto key = publicKey(c.contents);
        ASSERT_EQ(key.has_value(), c.type.has_value()) << c.what;
        if (!key)
            continue;
        EXPECT_EQ(key->type, *c.type) << c.what;
        EXPECT_EQ(key->comment, c.comment) << c.what;
        EXPECT_EQ(key->fingerprint, fingerprint("abcd")) << c.what;
    }
    EXPECT_EQ(fingerprint("abcd"), "SHA256:iNQmb9TmM40TuEX88olXnSCciXgjuSF9o+Fhk28DFYk");
}

TEST(KeyFileRecognition, DisplayNamesOfKeyTypes)
{
    const std::pair<QString, QString> cases[] = {
        { "ssh-ed25519", "ED25519" },
        { "ssh-rsa", "RSA" },
        { "ecdsa-sha2-nistp256", "ECDSA" },
        { "sk-ssh-ed25519@openssh.com", "Security Key ED25519" },
        { "sk-ecdsa-sha2-nistp256@openssh.com", "Security Key ECDSA" },
        { "sk-other", "sk-other" },
        { "ssh-dss", "ssh-dss" },
    };
    for (const auto &[type, display] : cases)
        EXPECT_EQ(displayName(type), display) << type.toStdString();
    EXPECT_TRUE(isSupportedPublicKeyType("sk-other"));
    EXPECT_FALSE(isSupportedPublicKeyType("ssh-dss"));
    EXPECT_FALSE(isSupportedPublicKeyType("SSH-RSA"));
}

TEST(KeyFileRecognition, PrivateKeyContainersAndProtection)
{
    const QByteArray unencrypted = sshString("none") + sshString("none") + sshString("") + QByteArray(4, '\1');
    const QByteArray encrypted = sshString("aes256-ctr") + sshString("bcrypt") + sshString("salt");
    struct Case {
        const char *what;
        QString contents;
        std::optional<QString> type;
        bool isProtected;
    };
    const Case cases[] = {
        { "OpenSSH, cipher none", openSSHKey(unencrypted), "OpenSSH Private Key", false },
        { "OpenSSH, encrypted", openSSHKey(encrypted), "OpenSSH Private Key", true },
        { "OpenSSH, bad base64", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blb*Nz\n", "OpenSSH Private Key", false },
        { "OpenSSH, wrong magic", openSSHKey(encrypted, QByteArray("openssh-key-v2\0", 15)), "OpenSSH Private Key", false },
        { "OpenSSH, length beyond end", openSSHKey(QByteArray("\0\0\1\0aes", 7)), "OpenSSH Private Key", false },
        { "OpenSSH, cipher not UTF-8", openSSHKey(sshString("\xff\xfe")), "OpenSSH Private Key", false },
        { "PEM RSA", "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----\n", "RSA Private Key", false },
        { "PEM RSA, encrypted",
          "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n\nMIIE\n", "RSA Private Key",
          true },
        { "PEM EC, DEK-Info only", "-----BEGIN EC PRIVATE KEY-----\nDEK-Info: AES-128-CBC,00\n", "EC Private Key", true },
        { "PEM DSA", "-----BEGIN DSA PRIVATE KEY-----\n", "DSA Private Key", false },
        { "PKCS#8", "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n", "Private Key", false },
        { "encrypted PKCS#8", "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIE\n", "Private Key", true },
        { "quoted begin line", "see: -----BEGIN RSA PRIVATE KEY----- in the docs", "RSA Private Key", false },
        { "OpenSSH wins over PEM", "-----BEGIN RSA PRIVATE KEY-----\n" + openSSHKey(unencrypted), "OpenSSH Private Key",
          false },
        { "white space only", " \n\t\u2028\r\n", std::nullopt, false },
        { "public key line", "ssh-ed25519 " + blob, std::nullopt, false },
    };
    for (const Case &c : cases) {
        const auto key = privateKeyMetadata(c.contents);
        ASSERT_EQ(key.has_value(), c.type.has_value()) << c.what;
        if (!key)
            continue;
        EXPECT_EQ(key->type, *c.type) << c.what;
        EXPECT_EQ(key->isPassphraseProtected, c.isProtected) << c.what;
    }
}

TEST(KeyFileRecognition, OpenSSHStringsStopAtTheEndOfTheData)
{
    const QByteArray data = sshString("abc") + QByteArray("\0\0\0\x09xy", 6);
    qsizetype offset = 0;
    EXPECT_EQ(readOpenSSHString(data, offset), QByteArray("abc"));
    EXPECT_EQ(offset, 7);
    // The declared length runs past the end: nothing read, but the length was consumed.
    EXPECT_EQ(readOpenSSHString(data, offset), std::nullopt);
    EXPECT_EQ(offset, 11);
    // Not even a length left: the offset stays.
    EXPECT_EQ(readOpenSSHString(data, offset), std::nullopt);
    EXPECT_EQ(offset, 11);

    offset = 0;
    EXPECT_EQ(readOpenSSHString(QByteArray("\xff\xff\xff\xff", 4), offset), std::nullopt);
    offset = 0;
    EXPECT_EQ(readOpenSSHString(QByteArray(4, '\0'), offset), QByteArray());
    EXPECT_EQ(offset, 4);
}

TEST(KeyFileRecognition, FilesAreReadOnlyWhenSmallRegularAndUtf8)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    const QByteArray line = "ssh-ed25519 " + blob.toLatin1() + " me\n";

    EXPECT_TRUE(readPublicKey(files, workspace.write("plain.pub", line)).has_value());
    EXPECT_FALSE(readPublicKey(files, workspace.write("latin1.pub", line + "caf\xe9\n")).has_value());
    const QByteArray large = line + QByteArray(maximumKeyFileSize, 'x');
    EXPECT_FALSE(readPublicKey(files, workspace.write("large.pub", large)).has_value());
    EXPECT_FALSE(readPublicKey(files, workspace.filePath("missing.pub")).has_value());
    EXPECT_FALSE(readPrivateKeyMetadata(files, workspace.path()).has_value());
}
