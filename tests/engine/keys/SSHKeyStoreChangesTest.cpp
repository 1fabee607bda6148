#include "keys/SSHKeyStore.h"

#include "common/AppError.h"
#include "common/FileSystem.h"

#include "ExpectStoreError.h"
#include "FailingFileSystem.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;
using test::expectStoreError;

namespace {

SSHKeyStore makeStore(std::shared_ptr<const FileSystem> files = std::make_shared<FileSystem>())
{
    return SSHKeyStore(std::move(files), QStringLiteral("/usr/bin/ssh-keygen"));
}

// The item the scan lists for the file name, as the Keys tab would hand it over.
SSHKeyItem scannedItem(const test::TempWorkspace &workspace, const QString &name)
{
    const SSHKeyInventory inventory = makeStore().loadKeys(workspace.path());
    for (const QList<SSHKeyItem> *list : { &inventory.completePairs, &inventory.otherKeys }) {
        for (const SSHKeyItem &item : *list) {
            if (item.name == name)
                return item;
        }
    }
    ADD_FAILURE() << "the scan lists no key named " << name.toStdString();
    return {};
}

QStringList visibleFiles(const test::TempWorkspace &workspace)
{
    return QDir(workspace.path()).entryList(QDir::Files | QDir::System, QDir::Name);
}

const QByteArray keyLine = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl";

} // namespace

TEST(SSHKeyStoreChanges, NewNamesFollowTheNameRules)
{
    using Kind = SSHKeyStoreError::Kind;
    struct Case {
        QString name;
        std::optional<Kind> error; // absent: accepted
        QString expectedFile;
    };
    const Case cases[] = {
        { " work ", std::nullopt, "work" },
        { "\twork\n", std::nullopt, "work" },
        { "...", std::nullopt, "..." },
        { ".hidden", std::nullopt, ".hidden" },
        { "", Kind::emptyKeyName, {} },
        { " \n\u2028 ", Kind::emptyKeyName, {} },
        { "a/b", Kind::invalidKeyName, {} },
        { "a:b", Kind::invalidKeyName, {} },
        { ".", Kind::invalidKeyName, {} },
        { " .. ", Kind::invalidKeyName, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        test::TempWorkspace workspace;
        workspace.write("key", "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n", 0600);
        const SSHKeyItem item = scannedItem(workspace, "key");
        if (c.error) {
            expectStoreError([&] { (void)makeStore().rename(item, c.name); }, *c.error);
            expectStoreError([&] { (void)makeStore().duplicate(item, c.name); }, *c.error);
            EXPECT_EQ(visibleFiles(workspace), QStringList { "key" });
        } else {
            EXPECT_EQ(makeStore().rename(item, c.name).primaryPath, workspace.filePath(c.expectedFile));
            EXPECT_TRUE(workspace.exists(c.expectedFile));
            EXPECT_FALSE(workspace.exists("key"));
        }
    }
}

TEST(SSHKeyStoreChanges, RenamingAPairMovesBothFilesWithTheirModes)
{
    test::TempWorkspace workspace;
    workspace.makeKey("id_rsa");
    const QByteArray privateKey = workspace.read("id_rsa");
    const QByteArray publicKey = workspace.read("id_rsa.pub");
    const SSHKeyItem item = scannedItem(workspace, "id_rsa");

    const SSHKeyRenameResult result = makeStore().rename(item, " work ");

    EXPECT_EQ(result.primaryPath, workspace.filePath("work"));
    const QMap<QString, QString> expected {
        { workspace.filePath("id_rsa"), workspace.filePath("work") },
        { workspace.filePath("id_rsa.pub"), workspace.filePath("work.pub") },
    };
    EXPECT_EQ(result.renamedPaths, expected);
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "work", "work.pub" }));
    EXPECT_EQ(workspace.read("work"), privateKey);
    EXPECT_EQ(workspace.read("work.pub"), publicKey);
    EXPECT_EQ(workspace.mode("work"), 0600u);
}

TEST(SSHKeyStoreChanges, ALonePublicKeyKeepsItsSuffix)
{
    for (const char *newName : { "ci", "ci.pub" }) {
        SCOPED_TRACE(newName);
        test::TempWorkspace workspace;
        workspace.write("deploy.pub", keyLine + " deploy\n");
        const SSHKeyItem item = scannedItem(workspace, "deploy.pub");

        const SSHKeyRenameResult result = makeStore().rename(item, newName);

        EXPECT_EQ(result.primaryPath, workspace.filePath("ci.pub"));
        EXPECT_EQ(result.renamedPaths,
                  (QMap<QString, QString> { { workspace.filePath("deploy.pub"), workspace.filePath("ci.pub") } }));
        EXPECT_EQ(visibleFiles(workspace), QStringList { "ci.pub" });
        EXPECT_EQ(makeStore().duplicate(scannedItem(workspace, "ci.pub"), "copy"), workspace.filePath("copy.pub"));
    }
}

TEST(SSHKeyStoreChanges, RenamingToTheOwnNameTouchesNothing)
{
    test::TempWorkspace workspace;
    workspace.makeKey("id_ed25519");
    workspace.write("deploy.pub", keyLine + "\n");
    auto files = std::make_shared<test::FailingFileSystem>();
    // Any move would fail loudly.
    for (const char *name : { "id_ed25519", "id_ed25519.pub", "deploy.pub" })
        files->failingMovesFrom.insert(workspace.filePath(name));
    const SSHKeyStore store = makeStore(files);

    const SSHKeyRenameResult pair = store.rename(scannedItem(workspace, "id_ed25519"), "id_ed25519");
    const SSHKeyRenameResult lone = store.rename(scannedItem(workspace, "deploy.pub"), "deploy");

    EXPECT_EQ(pair.primaryPath, workspace.filePath("id_ed25519"));
    EXPECT_EQ(pair.renamedPaths, (QMap<QString, QString> {
                                     { workspace.filePath("id_ed25519"), workspace.filePath("id_ed25519") },
                                     { workspace.filePath("id_ed25519.pub"), workspace.filePath("id_ed25519.pub") },
                                 }));
    EXPECT_EQ(lone.renamedPaths,
              (QMap<QString, QString> { { workspace.filePath("deploy.pub"), workspace.filePath("deploy.pub") } }));
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "deploy.pub", "id_ed25519", "id_ed25519.pub" }));
}

TEST(SSHKeyStoreChanges, TakenOrMissingFilesStopARenameOrDuplicateBeforeAnythingChanges)
{
    using Kind = SSHKeyStoreError::Kind;
    test::TempWorkspace workspace;
    workspace.makeKey("a");
    workspace.write("b.pub", "someone else's\n");
    const SSHKeyItem pair = scannedItem(workspace, "a");
    const SSHKeyStore store = makeStore();

    expectStoreError([&] { (void)store.rename(pair, "b"); }, Kind::keyNameAlreadyExists, "b.pub");
    expectStoreError([&] { (void)store.duplicate(pair, "b"); }, Kind::keyNameAlreadyExists, "b.pub");
    // A duplicate onto itself would copy a file over itself.
    expectStoreError([&] { (void)store.duplicate(pair, "a"); }, Kind::keyNameAlreadyExists, "a");
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "a", "a.pub", "b.pub" }));
    EXPECT_EQ(workspace.read("b.pub"), "someone else's\n");

    QFile::remove(workspace.filePath("a.pub"));
    expectStoreError([&] { (void)store.rename(pair, "c"); }, Kind::keyFileMissing, workspace.filePath("a.pub"));
    expectStoreError([&] { (void)store.duplicate(pair, "c"); }, Kind::keyFileMissing, workspace.filePath("a.pub"));
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "a", "b.pub" }));

    SSHKeyItem empty = pair;
    empty.privateKeyPath.reset();
    empty.publicKeyPath.reset();
    expectStoreError([&] { (void)store.rename(empty, "c"); }, Kind::noKeyFilesToRename);
}

TEST(SSHKeyStoreChanges, ATargetThatAppearsAfterTheCheckIsNeverReplaced)
{
    test::TempWorkspace workspace;
    workspace.makeKey("a");
    workspace.write("b.pub", "someone else's\n");
    const SSHKeyItem pair = scannedItem(workspace, "a");
    const QByteArray privateKey = workspace.read("a");
    auto files = std::make_shared<test::FailingFileSystem>();
    files->hiddenFromExistenceCheck.insert(workspace.filePath("b.pub"));
    const SSHKeyStore store = makeStore(files);

    EXPECT_THROW((void)store.rename(pair, "b"), FileSystemError);
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "a", "a.pub", "b.pub" }));
    EXPECT_EQ(workspace.read("a"), privateKey);

    EXPECT_THROW((void)store.duplicate(pair, "b"), FileSystemError);
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "a", "a.pub", "b.pub" }));
    EXPECT_EQ(workspace.read("b.pub"), "someone else's\n");
}

TEST(SSHKeyStoreChanges, AFailedSecondMoveMovesTheFirstFileBack)
{
    test::TempWorkspace workspace;
    workspace.makeKey("id_rsa");
    const QByteArray privateKey = workspace.read("id_rsa");
    auto files = std::make_shared<test::FailingFileSystem>();
    files->failingMovesFrom.insert(workspace.filePath("id_rsa.pub"));

    try {
        (void)makeStore(files).rename(scannedItem(workspace, "id_rsa"), "work");
        ADD_FAILURE() << "the rename succeeded";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.errorNumber(), EIO);
        EXPECT_EQ(error.path(), workspace.filePath("id_rsa.pub"));
    }
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "id_rsa", "id_rsa.pub" }));
    EXPECT_EQ(workspace.read("id_rsa"), privateKey);
    EXPECT_EQ(workspace.mode("id_rsa"), 0600u);
}

TEST(SSHKeyStoreChanges, DuplicatingAPairCopiesBothFilesWithTheirModes)
{
    test::TempWorkspace workspace;
    workspace.makeKey("id_ed25519");

    const QString path = makeStore().duplicate(scannedItem(workspace, "id_ed25519"), "id_ed25519-copy");

    EXPECT_EQ(path, workspace.filePath("id_ed25519-copy"));
    EXPECT_EQ(visibleFiles(workspace),
              (QStringList { "id_ed25519", "id_ed25519-copy", "id_ed25519-copy.pub", "id_ed25519.pub" }));
    EXPECT_EQ(workspace.read("id_ed25519-copy"), workspace.read("id_ed25519"));
    EXPECT_EQ(workspace.read("id_ed25519-copy.pub"), workspace.read("id_ed25519.pub"));
    EXPECT_EQ(workspace.mode("id_ed25519-copy"), 0600u);
    EXPECT_EQ(workspace.mode("id_ed25519-copy.pub"), workspace.mode("id_ed25519.pub"));
}

TEST(SSHKeyStoreChanges, AFailedSecondCopyRemovesTheFirstCopy)
{
    test::TempWorkspace workspace;
    workspace.makeKey("id_ed25519");
    auto files = std::make_shared<test::FailingFileSystem>();
    files->failingCopiesTo.insert(workspace.filePath("twin.pub"));

    try {
        (void)makeStore(files).duplicate(scannedItem(workspace, "id_ed25519"), "twin");
        ADD_FAILURE() << "the duplicate succeeded";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.path(), workspace.filePath("twin.pub"));
    }
    EXPECT_EQ(visibleFiles(workspace), (QStringList { "id_ed25519", "id_ed25519.pub" }));
}

TEST(SSHKeyStoreChanges, DeletingRemovesThePrivateKeyFirstAndStopsAtAFailure)
{
    test::TempWorkspace workspace;
    workspace.makeKey("gone_pub");
    workspace.makeKey("stuck");
    workspace.makeKey("other");
    const SSHKeyItem goneItem = scannedItem(workspace, "gone_pub");
    const SSHKeyItem stuckItem = scannedItem(workspace, "stuck");
    QFile::remove(workspace.filePath("gone_pub.pub"));
    auto files = std::make_shared<test::FailingFileSystem>();
    files->failingRemovals.insert(workspace.filePath("stuck"));
    const SSHKeyStore store = makeStore(files);

    store.deleteKey(goneItem);
    EXPECT_THROW(store.deleteKey(stuckItem), FileSystemError);
    store.deleteKey(scannedItem(workspace, "other"));

    EXPECT_EQ(visibleFiles(workspace), (QStringList { "stuck", "stuck.pub" }));
}

TEST(SSHKeyStoreChanges, CommentRewriteKeepsOnlyTheKeyLine)
{
    struct Case {
        const char *label;
        QByteArray before;
        QString comment;
        QByteArray after;
    };
    const Case cases[] = {
        { "line feeds become spaces", keyLine + " old comment\n", "new\nline ", keyLine + " new line\n" },
        { "empty comment", keyLine + " old\n", "", keyLine + "\n" },
        { "comment of blanks", keyLine + " old\n", " \t\n ", keyLine + "\n" },
        { "every line break is one space", keyLine + " old\n", "a\rb\r\nc\n\rd", keyLine + " a b c  d\n" },
        { "later lines dropped", "\n" + keyLine + " old\nsecond line\n", "new", keyLine + " new\n" },
        { "no comment before, no line break", keyLine, "added", keyLine + " added\n" },
        { "key piece not checked", "ssh-rsa not-base64 old\n", "new", "ssh-rsa not-base64 new\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempWorkspace workspace;
        workspace.write("key.pub", c.before, 0640);
        SSHKeyItem item;
        item.kind = SSHKeyKind::publicKey;
        item.filePath = workspace.filePath("key.pub");
        item.publicKeyPath = item.filePath;

        makeStore().updateComment(item, c.comment);

        EXPECT_EQ(workspace.read("key.pub"), c.after);
        EXPECT_EQ(workspace.mode("key.pub"), 0640u);
    }
}

TEST(SSHKeyStoreChanges, CommentRewriteOfASymlinkedPublicKeyWritesThroughTheLink)
{
    test::TempWorkspace workspace;
    test::TempWorkspace elsewhere;
    workspace.makeKey("a");
    const QByteArray privateKey = workspace.read("a");
    QFile::rename(workspace.filePath("a.pub"), elsewhere.filePath("real.pub"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("real.pub"), workspace.filePath("a.pub")));

    makeStore().updateComment(scannedItem(workspace, "a"), "renamed");

    EXPECT_TRUE(QFileInfo(workspace.filePath("a.pub")).isSymLink());
    EXPECT_TRUE(elsewhere.read("real.pub").endsWith(" renamed\n"));
    EXPECT_EQ(scannedItem(workspace, "a").comment, "renamed");
    EXPECT_EQ(workspace.read("a"), privateKey);
}

TEST(SSHKeyStoreChanges, CommentRewriteRefusesWhatIsNotAPublicKey)
{
    using Kind = SSHKeyStoreError::Kind;
    test::TempWorkspace workspace;
    const std::pair<const char *, QByteArray> invalidFiles[] = {
        { "empty.pub", "" },
        { "blank.pub", "\n \n" },
        { "one-piece.pub", "ssh-ed25519\n" },
        { "unsupported.pub", "ssh-dss AAAA old\n" },
        { "not-utf8.pub", keyLine + " \xff\n" },
    };
    for (const auto &[name, contents] : invalidFiles) {
        SCOPED_TRACE(name);
        workspace.write(name, contents);
        SSHKeyItem item;
        item.kind = SSHKeyKind::publicKey;
        item.filePath = workspace.filePath(name);
        item.publicKeyPath = item.filePath;
        expectStoreError([&] { makeStore().updateComment(item, "new"); }, Kind::invalidPublicKey);
        EXPECT_EQ(workspace.read(name), contents);
    }

    SSHKeyItem missing;
    missing.publicKeyPath = workspace.filePath("missing.pub");
    expectStoreError([&] { makeStore().updateComment(missing, "new"); }, Kind::invalidPublicKey);
    SSHKeyItem privateOnly;
    privateOnly.privateKeyPath = workspace.filePath("key");
    expectStoreError([&] { makeStore().updateComment(privateOnly, "new"); }, Kind::commentRequiresPublicKey);
}

TEST(SSHKeyStoreChanges, AvailableKeyNameCountsUpFromTheBaseName)
{
    struct Case {
        QStringList files;
        QString expected;
    };
    const Case cases[] = {
        { {}, "id_ed25519" },
        { { "id_ed25519.pub" }, "id_ed25519_1" },
        { { "id_ed25519", "id_ed25519_1" }, "id_ed25519_2" },
        { { "id_ed25519", "id_ed25519_1.pub", "id_ed25519_2" }, "id_ed25519_3" },
        // Counting appends to the base, never to the last candidate.
        { { "id_ed25519", "id_ed25519_1", "id_ed25519_1_1" }, "id_ed25519_2" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        test::TempWorkspace workspace;
        for (const QString &name : c.files)
            workspace.write(name, "x");
        EXPECT_EQ(makeStore().availableKeyName(" id_ed25519 ", workspace.path()), c.expected);
    }
}

TEST(SSHKeyStoreChanges, AvailableKeyNameIgnoresFoldersButNotHiddenFiles)
{
    test::TempWorkspace workspace;
    QDir(workspace.path()).mkdir("id_ed25519");
    workspace.write(".hidden", "x");
    workspace.write("id_rsa", "x");
    ASSERT_TRUE(QFile::link(workspace.filePath("nowhere"), workspace.filePath("broken")));
    const SSHKeyStore store = makeStore();

    EXPECT_EQ(store.availableKeyName("id_ed25519", workspace.path()), "id_ed25519");
    // Generation refuses a hidden name that exists, so it is not offered.
    EXPECT_EQ(store.availableKeyName(".hidden", workspace.path()), ".hidden_1");
    EXPECT_EQ(store.existingKeyFileNames(workspace.path()), QSet<QString> { "id_rsa" });

    using Kind = SSHKeyStoreError::Kind;
    expectStoreError([&] { (void)store.availableKeyName("key.pub", workspace.path()); }, Kind::invalidKeyName);
    expectStoreError([&] { (void)store.availableKeyName("  ", workspace.path()); }, Kind::emptyKeyName);
    EXPECT_THROW((void)store.availableKeyName("id", workspace.filePath("missing")), FileSystemError);
}
