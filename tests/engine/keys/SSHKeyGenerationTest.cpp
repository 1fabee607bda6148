#include "keys/SSHKeyStore.h"

#include "common/AppError.h"
#include "common/FileSystem.h"

#include "ExpectStoreError.h"
#include "FailingFileSystem.h"
#include "FakeSSHKeygen.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;
using test::expectStoreError;
using Kind = SSHKeyStoreError::Kind;

namespace {

const QString sshKeygen = QStringLiteral("/usr/bin/ssh-keygen");

SSHKeyStore makeStore(std::shared_ptr<const FileSystem> files = std::make_shared<FileSystem>(),
                      const QString &sshKeygenPath = sshKeygen)
{
    return SSHKeyStore(std::move(files), sshKeygenPath);
}

// Whether ssh-keygen opens the private key with this passphrase.
bool opensWith(const QString &privateKeyPath, const QString &passphrase)
{
    return test::runTool(sshKeygen, { "-y", "-P", passphrase, "-f", privateKeyPath }).exitCode == 0;
}

SSHKeyItem privateKeyItem(const QString &path)
{
    SSHKeyItem item;
    item.id = item.filePath = path;
    item.privateKeyPath = path;
    item.kind = SSHKeyKind::privateKey;
    return item;
}

QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(SSHKeyGeneration, GeneratesEachTypeWithTheRightModesAndPassphrase)
{
    struct Case {
        SSHKeyGenerationType type;
        std::optional<QString> passphrase;
        QString comment;
        QString expectedComment;
        QString displayType;
        QString bits;
    };
    const Case cases[] = {
        { SSHKeyGenerationType::ed25519, std::nullopt, "work laptop", "work laptop", "ED25519", "256" },
        { SSHKeyGenerationType::ed25519, "correct horse", " two\nlines ", "two lines", "ED25519", "256" },
        { SSHKeyGenerationType::rsa, std::nullopt, "   ", "No comment", "RSA", "4096" },
        { SSHKeyGenerationType::rsa, "", "rsa", "rsa", "RSA", "4096" },
        { SSHKeyGenerationType::ecdsa, std::nullopt, "ec", "ec", "ECDSA", "256" },
        { SSHKeyGenerationType::ecdsa, "p\u00e4ss phrase ", "ec", "ec", "ECDSA", "256" },
    };
    test::TempWorkspace home;
    // A missing workspace folder is created, with its missing parents.
    const QString workspace = home.filePath("a/ssh");
    const SSHKeyStore store = makeStore();
    int number = 0;
    for (const Case &c : cases) {
        const QString name = QStringLiteral("key%1").arg(++number);
        SCOPED_TRACE(name.toStdString());

        const QString path = store.generateKey({ " " + name + " ", c.type, c.comment, c.passphrase }, workspace);

        EXPECT_EQ(path, workspace + "/" + name);
        EXPECT_EQ(home.mode("a/ssh"), 0700u);
        EXPECT_EQ(home.mode("a/ssh/" + name), 0600u);
        EXPECT_EQ(home.mode("a/ssh/" + name + ".pub"), 0644u);
        EXPECT_TRUE(opensWith(path, c.passphrase.value_or(QString())));
        const QString listing = QString::fromUtf8(test::runTool(sshKeygen, { "-l", "-f", path + ".pub" }).output);
        EXPECT_TRUE(listing.startsWith(c.bits + " ")) << listing.toStdString();

        const SSHKeyInventory inventory = store.loadKeys(workspace);
        const auto item = std::find_if(inventory.completePairs.begin(), inventory.completePairs.end(),
                                       [&](const SSHKeyItem &key) { return key.id == path; });
        ASSERT_NE(item, inventory.completePairs.end());
        EXPECT_EQ(item->type, c.displayType);
        EXPECT_EQ(item->comment, c.expectedComment);
        EXPECT_EQ(item->isPassphraseProtected, !c.passphrase.value_or(QString()).isEmpty());
    }
}

TEST(SSHKeyGeneration, BadNamesAndTakenNamesAreRefusedBeforeAnythingRuns)
{
    test::TempWorkspace workspace;
    workspace.write("id_work.pub", "someone else's\n");
    workspace.write("file", "x");
    // Nothing may run: a probe of this path would fail with a different error.
    const SSHKeyStore store = makeStore(std::make_shared<FileSystem>(), workspace.filePath("no-ssh-keygen"));
    const auto generate = [&](const QString &name, const QString &directory) {
        return [&store, name, directory] {
            (void)store.generateKey({ name, SSHKeyGenerationType::ed25519, "", std::nullopt }, directory);
        };
    };
    const QString missing = workspace.filePath("missing");

    expectStoreError(generate("id_work.pub", missing), Kind::invalidKeyName);
    expectStoreError(generate("a/b", missing), Kind::invalidKeyName);
    expectStoreError(generate(" ", missing), Kind::emptyKeyName);
    EXPECT_FALSE(workspace.exists("missing"));
    expectStoreError(generate("id_work", workspace.path()), Kind::keyNameAlreadyExists, "id_work.pub");
    expectStoreError(generate("file", workspace.path()), Kind::keyNameAlreadyExists, "file");
    expectStoreError(generate("id", workspace.filePath("file")), Kind::sshDirectoryIsNotDirectory,
                     workspace.filePath("file"));
    EXPECT_EQ(filesIn(workspace.path()), (QStringList { "file", "id_work.pub" }));
    EXPECT_EQ(workspace.read("id_work.pub"), "someone else's\n");
}

TEST(SSHKeyGeneration, AnUnusableSshKeygenChangesNoKeyFile)
{
    test::TempWorkspace workspace;
    workspace.makeKey("existing", { .passphrase = "old" });
    const QByteArray existing = workspace.read("existing");
    const std::pair<QString, ExternalToolStatus> cases[] = {
        { workspace.filePath("missing-tool"), ExternalToolStatus::missing(workspace.filePath("missing-tool")) },
        { "/bin/true", ExternalToolStatus::invalidBinary("/bin/true") },
    };
    for (const auto &[path, status] : cases) {
        SCOPED_TRACE(path.toStdString());
        const SSHKeyStore store = makeStore(std::make_shared<FileSystem>(), path);
        try {
            (void)store.generateKey({ "id_new", SSHKeyGenerationType::ed25519, "", std::nullopt },
                                    workspace.filePath("created"));
            ADD_FAILURE() << "generation succeeded";
        } catch (const SSHKeyStoreError &error) {
            EXPECT_EQ(error.kind(), Kind::sshKeygenUnavailable);
            EXPECT_EQ(error.toolStatus(), status);
            EXPECT_EQ(error.description(), status.warningMessage());
        }
        try {
            store.changePassphrase(privateKeyItem(workspace.filePath("existing")), "old", "new");
            ADD_FAILURE() << "the passphrase change succeeded";
        } catch (const SSHKeyStoreError &error) {
            EXPECT_EQ(error.kind(), Kind::sshKeygenUnavailable);
            EXPECT_EQ(error.toolStatus(), status);
        }
        // Only the missing workspace folder may have been made.
        EXPECT_TRUE(filesIn(workspace.filePath("created")).isEmpty());
        EXPECT_EQ(workspace.read("existing"), existing);
    }
}

TEST(SSHKeyGeneration, AFailedRunLeavesNoKeyFileBehind)
{
    test::TempWorkspace workspace;
    const QString failing = test::writeFakeSSHKeygen(workspace, "failing-keygen",
                                                     test::fakeKeyFileWriter() + "echo 'Saving key failed' >&2\nexit 1\n");
    const QString keys = workspace.filePath("keys");

    try {
        (void)makeStore(std::make_shared<FileSystem>(), failing)
            .generateKey({ "id_new", SSHKeyGenerationType::rsa, "", "secret" }, keys);
        ADD_FAILURE() << "generation succeeded";
    } catch (const SSHKeyStoreError &error) {
        EXPECT_EQ(error.kind(), Kind::keyGenerationFailed);
        EXPECT_EQ(error.description(), "Unable to generate the SSH key: Saving key failed");
    }
    EXPECT_TRUE(filesIn(keys).isEmpty());

    // Real ssh-keygen, but the public key's mode cannot be set.
    auto files = std::make_shared<test::FailingFileSystem>();
    files->failingPermissionChanges.insert(keys + "/id_new.pub");
    EXPECT_THROW((void)makeStore(files).generateKey({ "id_new", SSHKeyGenerationType::ed25519, "", std::nullopt }, keys),
                 FileSystemError);
    EXPECT_TRUE(filesIn(keys).isEmpty());
}

TEST(SSHKeyGeneration, PassphrasesAreChangedAddedAndRemoved)
{
    test::TempWorkspace workspace;
    const QString key = workspace.makeKey("id_ed25519");
    const SSHKeyStore store = makeStore();

    store.changePassphrase(privateKeyItem(key), "", "first pass");
    EXPECT_TRUE(opensWith(key, "first pass"));
    store.changePassphrase(privateKeyItem(key), "first pass", "second pass");
    EXPECT_TRUE(opensWith(key, "second pass"));

    // A pair works the same; a wrong old passphrase (or none, for a key that has one) changes
    // nothing and is said in words, not with ssh-keygen's transcript.
    SSHKeyItem pair = privateKeyItem(key);
    pair.kind = SSHKeyKind::completePair;
    pair.publicKeyPath = key + ".pub";
    for (const QString oldPassphrase : { "wrong-old-pass", "" }) {
        SCOPED_TRACE(oldPassphrase.toStdString());
        expectStoreError([&] { store.changePassphrase(pair, oldPassphrase, "unused-new-pass"); },
                         Kind::incorrectOldPassphrase);
    }
    EXPECT_EQ(SSHKeyStoreError::incorrectOldPassphrase().description(), "The old passphrase is incorrect.");
    EXPECT_TRUE(opensWith(key, "second pass"));

    store.changePassphrase(pair, "second pass", "");
    EXPECT_TRUE(opensWith(key, ""));
}

TEST(SSHKeyGeneration, PassphraseChangeNeedsAnExistingPrivateKey)
{
    test::TempWorkspace workspace;
    const SSHKeyStore store = makeStore();
    SSHKeyItem lonePublicKey;
    lonePublicKey.kind = SSHKeyKind::publicKey;
    lonePublicKey.filePath = workspace.filePath("a.pub");
    lonePublicKey.publicKeyPath = lonePublicKey.filePath;

    expectStoreError([&] { store.changePassphrase(lonePublicKey, "", "new"); }, Kind::passphraseChangeRequiresPrivateKey);
    expectStoreError([&] { store.changePassphrase(privateKeyItem(workspace.filePath("gone")), "", "new"); },
                     Kind::keyFileMissing, workspace.filePath("gone"));
}

TEST(SSHKeyGeneration, PassphrasesTheTerminalWouldAlterAreRefused)
{
    test::TempWorkspace workspace;
    const QString key = workspace.makeKey("id_ed25519", { .passphrase = "old" });
    const QByteArray before = workspace.read("id_ed25519");
    const SSHKeyStore store = makeStore();
    const QString detail = "The passphrase cannot contain line breaks or control characters.";

    for (const QString passphrase : { "a\nb", "a\rb", "a\x15" "b", "a\x7f" }) {
        expectStoreError(
            [&] { (void)store.generateKey({ "id_new", SSHKeyGenerationType::ed25519, "", passphrase }, workspace.path()); },
            Kind::keyGenerationFailed, detail);
        expectStoreError([&] { store.changePassphrase(privateKeyItem(key), "old", passphrase); },
                         Kind::passphraseChangeFailed, detail);
    }
    EXPECT_FALSE(workspace.exists("id_new"));
    EXPECT_EQ(workspace.read("id_ed25519"), before);
}
