/*
 * Tests SSHKeyStore scanning a folder of key files. Each test builds files in a temporary
 * workspace, mostly with ssh-keygen through the workspace helper. It then calls loadKeys and
 * checks how the returned inventory splits the files into complete pairs and other keys, comparing
 * paths, types, passphrase flags and fingerprints with what ssh-keygen itself reports. Further
 * tests cover tilde paths under a substituted HOME, folders that cannot be listed, special and
 * oversized files, a file system that gives no dates, copying a store with a new ssh-keygen path,
 * and the user-facing texts of SSHKeyStoreError. makeStore is the shared way every test builds a
 * store.
 */
#include "keys/SSHKeyStore.h"

#include "common/AppError.h"
#include "common/FileSystem.h"

#include "QtPrinters.h"
#include "ScopedEnvironment.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Uses the real FileSystem unless a test passes a subclass, as the date test does to withhold
// creation dates; the ssh-keygen path is the same fixed one for every test.
SSHKeyStore makeStore(std::shared_ptr<const FileSystem> files = std::make_shared<FileSystem>())
{
    return SSHKeyStore(std::move(files), QStringLiteral("/usr/bin/ssh-keygen"));
}

// Keeps inventory order, so comparing against a QStringList checks order as well as membership.
QStringList names(const QList<SSHKeyItem> &items)
{
    QStringList result;
    for (const SSHKeyItem &key : items)
        result << key.name;
    return result;
}

// The expected names in the order the file system lists them.
QStringList inListingOrder(const QString &directory, const QStringList &wanted)
{
    QStringList result;
    // Walks the real listing and keeps only the wanted names, so the expected order is whatever
    // the file system gives; a wanted name that is not on disk simply drops out.
    for (const FileSystem::Entry &entry : FileSystem().contentsOfDirectory(directory)) {
        if (wanted.contains(entry.name))
            result << entry.name;
    }
    return result;
}

// A single ssh-ed25519 public key line ending in a line break, used as the key part of a
// known_hosts entry and as the valid start of an oversized .pub file.
const QByteArray publicKeyLine = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl lone\n";

// Points HOME at a temporary folder for the object's lifetime, so loadKeys can expand a leading ~
// against it; the path is passed through the file-system encoding.
class ScopedHome : public test::ScopedEnvironmentVariable {
public:
    explicit ScopedHome(const QString &home)
        : ScopedEnvironmentVariable("HOME", QFile::encodeName(home))
    {
    }
};

} // namespace

TEST(SSHKeyStore, ScanRecognisesEveryFormatSshKeygenWritesAndItsPassphraseAsSshKeygenTellsIt)
{
    test::TempWorkspace workspace;
    using Options = test::TempWorkspace::KeyOptions;
    // privateType is the type the store reports when the private key is scanned with no .pub
    // beside it; publicType is the one reported for the complete pair.
    struct Case {
        QString name;
        Options options;
        QString privateType; // what the private key alone shows
        QString publicType;
    };
    // ssh-keygen writes ED25519 keys in its own format whatever -m asks for.
    struct Format {
        QString name;
        QString rsa, ecdsa, ed25519;
    };
    // Maps each -m format name to the private key container expected for RSA, ECDSA and ED25519 in
    // that order.
    const Format formats[] = {
        { "RFC4716", "OpenSSH Private Key", "OpenSSH Private Key", "OpenSSH Private Key" },
        { "PEM", "RSA Private Key", "EC Private Key", "OpenSSH Private Key" },
        { "PKCS8", "Private Key", "Private Key", "OpenSSH Private Key" },
    };
    // Three formats times two passphrases times three key types gives 18 keys, all written into
    // one folder.
    std::vector<Case> cases;
    for (const Format &format : formats) {
        for (const QString passphrase : { "", "correct horse" }) {
            // For PEM with a passphrase the suffix is "-PEM-pass", giving "rsa-PEM-pass" and so
            // on, so every case name and file is unique within the shared folder.
            const QString suffix = "-" + format.name + (passphrase.isEmpty() ? "" : "-pass");
            cases.push_back({ "rsa" + suffix, Options { .type = "rsa", .bits = 1024, .passphrase = passphrase, .format = format.name },
                              format.rsa, "RSA" });
            cases.push_back({ "ecdsa" + suffix, Options { .type = "ecdsa", .passphrase = passphrase, .format = format.name },
                              format.ecdsa, "ECDSA" });
            // Leaves .type unset, so the expected ED25519 type relies on the helper's default key
            // type.
            cases.push_back({ "ed25519" + suffix, Options { .passphrase = passphrase, .format = format.name },
                              format.ed25519, "ED25519" });
        }
    }
    for (const Case &c : cases)
        workspace.makeKey(c.name, c.options);

    // One scan covers all 18 keys; each case is then found by id rather than by position, because
    // the order of pairs is not checked.
    const SSHKeyInventory inventory = makeStore().loadKeys(workspace.path());

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString privatePath = workspace.filePath(c.name);
        const QString publicPath = privatePath + ".pub";
        // ssh-keygen reads the key without a passphrase exactly when it has none.
        const bool isProtected = test::runTool("ssh-keygen", { "-y", "-P", "", "-f", privatePath }).exitCode != 0;
        // Confirms that the helper really applied the passphrase, so the store's flag is compared
        // against a tested fact rather than an assumption.
        EXPECT_EQ(isProtected, !c.options.passphrase.isEmpty());
        // A pair's id is expected to be its private key path.
        const auto pair = std::find_if(inventory.completePairs.begin(), inventory.completePairs.end(),
                                       [&](const SSHKeyItem &key) { return key.id == privatePath; });
        ASSERT_NE(pair, inventory.completePairs.end());
        EXPECT_EQ(pair->name, c.name);
        EXPECT_EQ(pair->filePath, privatePath);
        EXPECT_EQ(pair->privateKeyPath, privatePath);
        EXPECT_EQ(pair->publicKeyPath, publicPath);
        EXPECT_EQ(pair->kind, SSHKeyKind::completePair);
        EXPECT_EQ(pair->type, c.publicType);
        EXPECT_EQ(pair->comment, "test@velmora");
        EXPECT_EQ(pair->isPassphraseProtected, isProtected);
        // The pair's fingerprint must equal the one ssh-keygen prints for the .pub file.
        EXPECT_EQ(pair->fingerprint, test::sshKeygenFingerprint(publicPath));
        EXPECT_EQ(pair->createdAt.timeSpec(), Qt::UTC);

        // Without its public key the private key's own container shows.
        test::TempWorkspace alone;
        // Each case gets a fresh folder holding only its private key, so the store cannot pair it
        // with anything.
        QFile::copy(privatePath, alone.filePath(c.name));
        const SSHKeyInventory single = makeStore().loadKeys(alone.path());
        // Exactly one lone key and no pair is expected, even though the private key alone still
        // carries the passphrase flag.
        ASSERT_EQ(single.otherKeys.size(), 1);
        EXPECT_EQ(single.otherKeys.first().kind, SSHKeyKind::privateKey);
        EXPECT_EQ(single.otherKeys.first().type, c.privateType);
        EXPECT_EQ(single.otherKeys.first().isPassphraseProtected, isProtected);
    }
    // The totals must equal the number of cases, so no key is dropped or counted twice across the
    // two lists.
    EXPECT_EQ(static_cast<size_t>(inventory.completePairs.size() + inventory.otherKeys.size()), cases.size());
}

TEST(SSHKeyStore, ScanSortsFilesIntoPairsAndLoneKeys)
{
    test::TempWorkspace workspace;
    // Each makeKey below is followed by removals or renames that leave one situation: a private
    // key without .pub, a .pub whose body is not base64, a .pub alone, private key text under
    // names ending in .pub or .PUB, and a public key renamed with an upper-case extension.
    workspace.makeKey("id_ed25519");
    workspace.makeKey("no_pub");
    QFile::remove(workspace.filePath("no_pub.pub"));
    workspace.makeKey("bad_pub");
    // Because bad_pub.pub cannot be read as a key, bad_pub is expected as a lone private key, and
    // bad_pub.pub itself appears in neither list.
    workspace.write("bad_pub.pub", "ssh-ed25519 not-base64\n");
    workspace.makeKey("deploy");
    QFile::remove(workspace.filePath("deploy"));
    workspace.makeKey("holder");
    QFile::rename(workspace.filePath("holder"), workspace.filePath("private.pub"));
    QFile::remove(workspace.filePath("holder.pub"));
    workspace.makeKey("upper");
    // The public key now ends in .PUB, so upper is expected alone and id_rsa.PUB is listed
    // nowhere, while key.PUB below holds private key text and is listed.
    QFile::rename(workspace.filePath("upper.pub"), workspace.filePath("id_rsa.PUB"));
    workspace.makeKey("upper_private");
    QFile::rename(workspace.filePath("upper_private"), workspace.filePath("key.PUB"));
    QFile::remove(workspace.filePath("upper_private.pub"));
    // The hidden key, the key in a subfolder, the folder named folder.pub, and the config,
    // known_hosts and notes files must all be absent from both lists.
    workspace.makeKey(".hidden");
    QDir(workspace.path()).mkdir("sub");
    workspace.makeKey("sub/nested");
    QDir(workspace.path()).mkdir("folder.pub");
    workspace.write("config", "Host example\n  HostName example.org\n  IdentityFile ~/.ssh/id_ed25519\n");
    workspace.write("known_hosts", "example.org " + publicKeyLine);
    workspace.write("notes.txt", "nothing here\n");

    const SSHKeyInventory inventory = makeStore().loadKeys(workspace.path());

    // Only id_ed25519 still has both files that hold keys, so it is the sole pair.
    EXPECT_EQ(names(inventory.completePairs), QStringList { "id_ed25519" });
    EXPECT_EQ(names(inventory.otherKeys),
              inListingOrder(workspace.path(), { "no_pub", "bad_pub", "deploy.pub", "private.pub", "upper", "key.PUB" }));

    for (const SSHKeyItem &key : inventory.otherKeys) {
        SCOPED_TRACE(key.name.toStdString());
        EXPECT_EQ(key.id, workspace.filePath(key.name));
        EXPECT_EQ(key.filePath, key.id);
        // deploy.pub is the one lone public key; its default rename name drops the .pub extension.
        if (key.name == "deploy.pub") {
            EXPECT_EQ(key.kind, SSHKeyKind::publicKey);
            EXPECT_EQ(key.publicKeyPath, key.filePath);
            EXPECT_EQ(key.privateKeyPath, std::nullopt);
            EXPECT_EQ(key.defaultRenameName(), "deploy");
            EXPECT_FALSE(key.isPassphraseProtected);
        } else {
            // Every other lone entry is a private key in the OpenSSH container and carries
            // placeholder fingerprint and comment text.
            EXPECT_EQ(key.kind, SSHKeyKind::privateKey);
            EXPECT_EQ(key.privateKeyPath, key.filePath);
            EXPECT_EQ(key.publicKeyPath, std::nullopt);
            EXPECT_EQ(key.fingerprint, "Unavailable");
            EXPECT_EQ(key.comment, "No public key");
            EXPECT_EQ(key.type, "OpenSSH Private Key");
        }
    }
}

TEST(SSHKeyStore, SymlinkedPublicKeyElsewhereStillFormsAPair)
{
    test::TempWorkspace workspace;
    test::TempWorkspace elsewhere;
    workspace.makeKey("a");
    QFile::rename(workspace.filePath("a.pub"), elsewhere.filePath("real.pub"));
    // a.pub becomes a link to a file in another folder, and broken.pub below links to a path that
    // does not exist.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("real.pub"), workspace.filePath("a.pub")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("gone"), workspace.filePath("broken.pub")));

    const SSHKeyInventory inventory = makeStore().loadKeys(workspace.path());

    // The pair keeps the link's own path as its public key path, while its fingerprint comes from
    // the linked file; the dangling link yields no entry.
    ASSERT_EQ(names(inventory.completePairs), QStringList { "a" });
    EXPECT_EQ(inventory.completePairs.first().publicKeyPath, workspace.filePath("a.pub"));
    EXPECT_EQ(inventory.completePairs.first().fingerprint, test::sshKeygenFingerprint(elsewhere.filePath("real.pub")));
    EXPECT_TRUE(inventory.otherKeys.isEmpty());
}

TEST(SSHKeyStore, TildePathsAreScannedUnderTheHomeFolder)
{
    test::TempWorkspace home;
    QDir(home.path()).mkdir("keys");
    home.makeKey("keys/id_ed25519");
    // HOME is set only after the key is made and before the scan, so only loadKeys sees the
    // temporary home.
    const ScopedHome scopedHome(home.path());

    // The trailing slash must not lead to a doubled separator in the ids checked below.
    const SSHKeyInventory inventory = makeStore().loadKeys("~/keys/");

    ASSERT_EQ(inventory.completePairs.size(), 1);
    EXPECT_EQ(inventory.completePairs.first().id, home.path() + "/keys/id_ed25519");
    EXPECT_EQ(inventory.completePairs.first().publicKeyPath, home.path() + "/keys/id_ed25519.pub");
}

TEST(SSHKeyStore, AFolderThatCannotBeListedFailsWithTheSystemError)
{
    test::TempWorkspace workspace;
    workspace.write("file", "x");
    const std::pair<QString, int> cases[] = {
        { workspace.filePath("missing"), ENOENT },
        { workspace.filePath("file"), ENOTDIR },
    };
    // A path that does not exist must give ENOENT and a regular file must give ENOTDIR; an
    // exception of another type would escape the loop and fail the test.
    for (const auto &[path, errorNumber] : cases) {
        try {
            (void)makeStore().loadKeys(path);
            ADD_FAILURE() << "scanning " << path.toStdString() << " succeeded";
        } catch (const FileSystemError &error) {
            EXPECT_EQ(error.errorNumber(), errorNumber);
            // The description must name the folder that could not be listed.
            EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
        }
    }
}

TEST(SSHKeyStore, SpecialFilesAndOversizedFilesAreNotRead)
{
    test::TempWorkspace workspace;
    workspace.makeKey("id_ed25519");
    workspace.makeKey("fifo_key");
    QFile::remove(workspace.filePath("fifo_key.pub"));
    // The FIFO named fifo_key.pub takes the place of fifo_key's public key, while pipe stands
    // alone.
    for (const char *name : { "pipe", "fifo_key.pub" })
        ASSERT_EQ(::mkfifo(QFile::encodeName(workspace.filePath(name)).constData(), 0600), 0);

    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(workspace.filePath("agent.sock"));
    // The strict bound leaves room for the terminating NUL, which the zero-initialised address
    // already holds after the copy.
    ASSERT_LT(static_cast<size_t>(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
    // Binding creates the socket file agent.sock in the folder.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // huge.pub starts with a valid key line but runs past 2 MiB, and it is expected in neither
    // list.
    workspace.write("huge.pub", publicKeyLine + QByteArray(2 * 1024 * 1024, 'x'));

    // Scanned on another thread so that a scan that blocks on the FIFO fails this test
    // instead of hanging it.
    const SSHKeyStore store = makeStore();
    const QString path = workspace.path();
    // The store and path are captured by value, so the thread does not depend on this scope's
    // locals.
    std::future<SSHKeyInventory> scan = std::async(std::launch::async, [store, path] { return store.loadKeys(path); });
    // finished records whether the scan ended within the first 60 seconds, before any attempt to
    // unblock it.
    const bool finished = scan.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // A reader stuck on a FIFO gets end of file when a writer opens and closes it; it may come
    // back to the same FIFO, so keep at it until the scan ends.
    while (scan.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        for (const char *name : { "pipe", "fifo_key.pub" }) {
            // With O_NONBLOCK, opening a FIFO for writing fails when no reader has it open, so
            // this succeeds only when the scan is stuck reading it.
            const int writer = ::open(QFile::encodeName(workspace.filePath(name)).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    ::close(socketFd);
    // The assertion comes after the loop because the future returned by std::async waits for its
    // task when destroyed, so returning early while the scan is blocked would hang the test.
    ASSERT_TRUE(finished) << "the scan blocked on a special file";

    const SSHKeyInventory inventory = scan.get();
    // The pipe, the socket and the oversized file give no entries.
    EXPECT_EQ(names(inventory.completePairs), QStringList { "id_ed25519" });
    // The key whose public key is a FIFO is listed alone.
    EXPECT_EQ(names(inventory.otherKeys), QStringList { "fifo_key" });
}

TEST(SSHKeyStore, WithoutAFileDateTheScanTimeIsUsed)
{
    class NoDates : public FileSystem {
    public:
        // Every creation date query fails, so the store must fall back to another time.
        std::optional<QDateTime> creationDate(const QString &) const override { return std::nullopt; }
    };
    test::TempWorkspace workspace;
    workspace.makeKey("id_ed25519");
    const QDateTime before = QDateTime::currentDateTimeUtc();

    const SSHKeyInventory inventory = makeStore(std::make_shared<NoDates>()).loadKeys(workspace.path());

    ASSERT_EQ(inventory.completePairs.size(), 1);
    const QDateTime createdAt = inventory.completePairs.first().createdAt;
    // createdAt must lie between a time taken before the scan and one taken after it.
    EXPECT_GE(createdAt, before);
    EXPECT_LE(createdAt, QDateTime::currentDateTimeUtc());
}

TEST(SSHKeyStore, ChangingTheSshKeygenPathKeepsTheFileSystem)
{
    const auto files = std::make_shared<FileSystem>();
    const SSHKeyStore store(files, "/usr/bin/ssh-keygen");
    // Returns a new store; the original keeps its ssh-keygen path, as checked below.
    const SSHKeyStore changed = store.updatingSSHKeygenPath("/opt/bin/ssh-keygen");
    EXPECT_EQ(changed.sshKeygenPath(), "/opt/bin/ssh-keygen");
    // Compares the shared pointers, so the copy must share the very same FileSystem object.
    EXPECT_EQ(changed.fileSystem(), files);
    EXPECT_EQ(store.sshKeygenPath(), "/usr/bin/ssh-keygen");
}

TEST(SSHKeyStoreError, DescriptionsAreTheUsersMessages)
{
    // An empty detail drops the colon, while a single space counts as detail: " " yields "key:"
    // followed by two spaces. The unavailable text depends on the tool status, naming the path
    // only when ssh-keygen is missing.
    const std::pair<SSHKeyStoreError, QString> cases[] = {
        { SSHKeyStoreError::keyFileMissing("/k/id"), "The key file does not exist: /k/id" },
        { SSHKeyStoreError::keyNameAlreadyExists("id.pub"), "A key file named id.pub already exists." },
        { SSHKeyStoreError::keyGenerationFailed(""), "Unable to generate the SSH key." },
        { SSHKeyStoreError::keyGenerationFailed(" "), "Unable to generate the SSH key:  " },
        { SSHKeyStoreError::passphraseChangeFailed(""), "Unable to change the key passphrase." },
        { SSHKeyStoreError::passphraseChangeFailed("bad"), "Unable to change the key passphrase: bad" },
        { SSHKeyStoreError::sshDirectoryIsNotDirectory("/k"), "The SSH directory path is not a directory: /k" },
        { SSHKeyStoreError::sshKeygenUnavailable(ExternalToolStatus::missing("/usr/bin/ssh-keygen")),
          "ssh-keygen was not found at /usr/bin/ssh-keygen. Choose the binary in Settings to enable key generation "
          "and passphrase changes." },
        { SSHKeyStoreError::sshKeygenUnavailable(ExternalToolStatus::available("/usr/bin/ssh-keygen")),
          "ssh-keygen is unavailable. Choose a valid binary in Settings." },
        { SSHKeyStoreError::commentRequiresPublicKey(), "A public key is required to edit the comment." },
        { SSHKeyStoreError::emptyKeyName(), "The key name cannot be empty." },
        { SSHKeyStoreError::invalidPublicKey(), "The public key file is invalid or unreadable." },
        { SSHKeyStoreError::invalidKeyName(), "Use a file name without path separators." },
        { SSHKeyStoreError::passphraseChangeRequiresPrivateKey(), "A private key is required to change the passphrase." },
        { SSHKeyStoreError::noKeyFilesToRename(), "There are no key files to rename." },
    };
    for (const auto &[error, description] : cases)
        EXPECT_EQ(error.description(), description);
    // what() must return the same text as description().
    EXPECT_STREQ(SSHKeyStoreError::emptyKeyName().what(), "The key name cannot be empty.");
}
