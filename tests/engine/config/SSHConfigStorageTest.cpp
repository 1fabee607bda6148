/*
 * Tests SSHConfigStorage on real files in a temporary workspace. Each test writes or leaves out a
 * config, calls apply, renameIdentityFileReferences, loadEntries or createEmptyConfig, waits for
 * the returned task, and then checks the file's bytes, its mode, the numbered backups and any
 * error that was thrown. Update and Delete need an entry as it was loaded, so the helper reloads
 * entries from disk just before each such change. Across these tests, a successful write leaves
 * the previous contents in config.backup.1 and moves older backups up one number, while a refused
 * or failed change leaves the config and the backups as they were.
 */
#include "AwaitTask.h"
#include "ErrorOf.h"
#include "FailingFileSystem.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"
#include "common/TextFile.h"
#include "common/FileSystem.h"
#include "config/SSHConfigHostBlockChecker.h"
#include "config/SSHConfigLoadError.h"
#include "config/SSHConfigStorage.h"
#include "config/SSHConfigWriter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;
using test::awaitTask;
using test::errorOf;

namespace {

// Shorthand for the indentation most tests pass to apply.
constexpr auto twoSpaces = SSHConfigHostPropertyIndentation::twoSpaces;

// Names and values are kept as given, with no trimming, and each property gets a fresh QUuid.
SSHConfigHostSaveRequest request(const QString &host, const QList<QPair<QString, QString>> &properties = {})
{
    SSHConfigHostSaveRequest made { host, {} };
    for (const auto &[name, value] : properties)
        made.properties.append({ QUuid::createUuid(), name, value });
    return made;
}

// The helper reads the current file on every call, so the entry matches what is on disk right now.
SSHConfigEntry entryNamed(SSHConfigStorage &storage, const QString &directory, const QString &host)
{
    for (const SSHConfigEntry &entry : awaitTask(storage.loadEntries(directory))) {
        if (entry.host() == host)
            return entry;
    }
    // The helper records a failure but returns a default entry, so the test goes on and its later
    // checks show the effect.
    ADD_FAILURE() << "no Host " << host.toStdString();
    return {};
}

bool isSymbolicLink(const QString &path)
{
    struct stat info {};
    // lstat examines the link itself, because stat would follow it to the target and would never
    // report a link.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

// With no config present, Add creates one with mode 0600 that holds only the rendered block, with
// no blank line before it, indented with the four spaces that were asked for.
TEST(SSHConfigStorage, AddingToAWorkspaceWithoutConfigCreatesAPrivateFileWithJustTheBlock)
{
    const test::TempWorkspace workspace;
    SSHConfigStorage storage;
    awaitTask(storage.apply(SSHConfigMutation::Add { request("web", { { "HostName", "10.0.0.1" } }) },
                            workspace.path(), SSHConfigHostPropertyIndentation::fourSpaces, 3));
    EXPECT_EQ(workspace.read("config"), "Host web\n    HostName 10.0.0.1\n");
    EXPECT_EQ(workspace.mode("config"), 0600u);
}

// The file is created before the request is checked, so an empty host leaves an empty config and
// an emptyHost error.
TEST(SSHConfigStorage, AnInvalidAdditionLeavesOnlyTheEmptyFileItCreated)
{
    const test::TempWorkspace workspace;
    SSHConfigStorage storage;
    const auto error = errorOf<SSHConfigWriterError>([&] {
        awaitTask(storage.apply(SSHConfigMutation::Add { request("  ") }, workspace.path(), twoSpaces, 0));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SSHConfigWriterError::Kind::emptyHost);
    EXPECT_EQ(workspace.read("config"), "");
}

TEST(SSHConfigStorage, TwoUnawaitedChangesBothLandInCallOrder)
{
    const test::TempWorkspace workspace;
    SSHConfigStorage storage;
    QCoro::Task<void> first = storage.apply(SSHConfigMutation::Add { request("a") }, workspace.path(), twoSpaces, 0);
    QCoro::Task<void> second = storage.apply(SSHConfigMutation::Add { request("b") }, workspace.path(), twoSpaces, 0);
    // The tasks are awaited in reverse, yet the file has a before b, so the changes are applied in
    // call order and not in await order.
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    EXPECT_EQ(workspace.read("config"), "Host a\n\nHost b\n");
}

// Both appends name the alias " web ", which is trimmed to "web". The first one lands, and the
// second sees that block and is refused with hostAlreadyNamed.
TEST(SSHConfigStorage, TwoConcurrentAppendsUnlessNamedOfOneAliasLeaveOneBlock)
{
    const test::TempWorkspace workspace;
    SSHConfigStorage storage;
    const auto append = [&](const QString &hostName) {
        return storage.apply(SSHConfigMutation::AddUnlessNamed { request(" web ", { { "HostName", hostName } }) },
                             workspace.path(), twoSpaces, 5);
    };
    QCoro::Task<void> first = append("first.example");
    QCoro::Task<void> second = append("second.example");
    awaitTask(std::move(first));
    const auto error = errorOf<SSHConfigWriterError>([&] { awaitTask(std::move(second)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, SSHConfigWriterError(SSHConfigWriterError::Kind::hostAlreadyNamed, "web"));
    EXPECT_EQ(error->description(), "Host web is already in SSH config.");
    EXPECT_EQ(workspace.read("config"), "Host web\n  HostName first.example\n");
    // The refused one wrote nothing, not even a backup.
    EXPECT_FALSE(workspace.exists("config.backup.2"));
}

// The original uses tabs. After each change, every Host block's properties get two spaces, while
// comments and blank lines stay where they were.
TEST(SSHConfigStorage, EveryChangeReindentsAllBlocksAndKeepsTheOldFileAsBackup)
{
    const test::TempWorkspace workspace;
    const QByteArray before = "# mine\nHost a\n\tUser x\n# after a\n\nHost b\n\tPort 1\n";
    workspace.write("config", before);
    SSHConfigStorage storage;
    const SSHConfigEntry a = entryNamed(storage, workspace.path(), "a");

    awaitTask(storage.apply(SSHConfigMutation::Update { a, request("a2", { { "User", "y" } }) }, workspace.path(),
                            twoSpaces, 2));
    EXPECT_EQ(workspace.read("config"), "# mine\nHost a2\n  User y\n# after a\n\nHost b\n  Port 1\n");
    EXPECT_EQ(workspace.read("config.backup.1"), before);

    // A second write moves the backups up: backup.1 becomes the file from before the delete, and
    // backup.2 keeps the original.
    const QByteArray beforeDelete = workspace.read("config");
    awaitTask(storage.apply(SSHConfigMutation::Delete { entryNamed(storage, workspace.path(), "b") }, workspace.path(),
                            twoSpaces, 2));
    // Deleting b keeps the blank line before it, because a comment line comes before that blank
    // line, not a Host block.
    EXPECT_EQ(workspace.read("config"), "# mine\nHost a2\n  User y\n# after a\n\n");
    EXPECT_EQ(workspace.read("config.backup.1"), beforeDelete);
    EXPECT_EQ(workspace.read("config.backup.2"), before);
}

TEST(SSHConfigStorage, AddingAndDeletingABlockAgainAndAgainDoesNotGrowTheFile)
{
    // Each kind of line ending is checked, so that appending a block and then removing it undoes
    // itself without adding blank lines in any style.
    for (const QByteArray ending : { "\r\n", "\n", "\r" }) {
        SCOPED_TRACE(ending.toPercentEncoding().toStdString());
        const test::TempWorkspace workspace;
        workspace.write("config", "# mine" + ending + "Host a" + ending + "  User x" + ending);
        SSHConfigStorage storage;
        QByteArray afterFirstRound;
        for (int round = 1; round <= 20; ++round) {
            awaitTask(storage.apply(SSHConfigMutation::Add { request("n", { { "Port", "1" } }) }, workspace.path(),
                                    twoSpaces, 0));
            awaitTask(storage.apply(SSHConfigMutation::Delete { entryNamed(storage, workspace.path(), "n") },
                                    workspace.path(), twoSpaces, 0));
            // The first round may reindent the file, so later rounds are compared with that result
            // and not with the starting text.
            if (round == 1)
                afterFirstRound = workspace.read("config");
        }
        EXPECT_EQ(workspace.read("config"), afterFirstRound);
    }
}

TEST(SSHConfigStorage, ABlockChangedOnDiskIsNotFoundAndNothingIsWritten)
{
    const test::TempWorkspace workspace;
    workspace.write("config", "Host a\n  User x\n");
    SSHConfigStorage storage;
    const SSHConfigEntry loaded = entryNamed(storage, workspace.path(), "a");
    // The only change on disk is a trailing space after x, which is enough to make the loaded
    // entry no longer match the file.
    workspace.write("config", "Host a\n  User x \n");

    // Update and Delete must both refuse with hostBlockNotFound, and neither may write the file or
    // a backup.
    for (const SSHConfigMutation &mutation :
         { SSHConfigMutation(SSHConfigMutation::Update { loaded, request("a") }),
           SSHConfigMutation(SSHConfigMutation::Delete { loaded }) }) {
        const auto error = errorOf<SSHConfigWriterError>(
            [&] { awaitTask(storage.apply(mutation, workspace.path(), twoSpaces, 5)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), SSHConfigWriterError::Kind::hostBlockNotFound);
    }
    EXPECT_EQ(workspace.read("config"), "Host a\n  User x \n");
    EXPECT_FALSE(workspace.exists("config.backup.1"));
}

// With no config present, Delete fails with fileMissing before it looks for any entry, so the
// default entry never matters and no file is created.
TEST(SSHConfigStorage, UpdatingOrDeletingWithoutConfigNamesTheMissingFile)
{
    const test::TempWorkspace workspace;
    SSHConfigStorage storage;
    const auto error = errorOf<SSHConfigLoadError>([&] {
        awaitTask(storage.apply(SSHConfigMutation::Delete { SSHConfigEntry {} }, workspace.path(), twoSpaces, 0));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SSHConfigLoadError::Kind::fileMissing);
    EXPECT_FALSE(workspace.exists("config"));
    EXPECT_TRUE(errorOf<SSHConfigLoadError>([&] { awaitTask(storage.loadEntries(workspace.path())); }));
}

TEST(SSHConfigStorage, ASymlinkedConfigStaysALinkAndKeepsItsMode)
{
    const test::TempWorkspace workspace;
    const QString target = workspace.write("shared-config", "Host a\n\tUser x\n", 0640);
    QFile::link(target, workspace.filePath("config"));
    SSHConfigStorage storage;

    // The write goes through the link. The link stays, and the target gets the new text, the
    // reindented tab and its own 0640 mode.
    awaitTask(storage.apply(SSHConfigMutation::Add { request("b") }, workspace.path(), twoSpaces, 1));
    EXPECT_TRUE(isSymbolicLink(workspace.filePath("config")));
    EXPECT_EQ(workspace.read("shared-config"), "Host a\n  User x\n\nHost b\n");
    EXPECT_EQ(workspace.mode("shared-config"), 0640u);
    // The backup is a regular file copied from the target's old contents, not a second link.
    EXPECT_FALSE(isSymbolicLink(workspace.filePath("config.backup.1")));
    EXPECT_EQ(workspace.read("config.backup.1"), "Host a\n\tUser x\n");
}

// The byte 0xE9 alone is not valid UTF-8, so loading, adding and renaming must each throw
// TextEncodingError and leave the file byte for byte with no backup.
TEST(SSHConfigStorage, AConfigThatIsNotUTF8IsReportedAndNeverRewritten)
{
    const test::TempWorkspace workspace;
    const QByteArray latin1 = "Host caf\xe9\n\tUser x\n";
    workspace.write("config", latin1);
    SSHConfigStorage storage;

    EXPECT_TRUE(errorOf<TextEncodingError>([&] { awaitTask(storage.loadEntries(workspace.path())); }));
    const auto error = errorOf<TextEncodingError>([&] {
        awaitTask(storage.apply(SSHConfigMutation::Add { request("b") }, workspace.path(), twoSpaces, 1));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Cannot read " + workspace.filePath("config") + ": the file is not valid UTF-8 text.");
    EXPECT_TRUE(errorOf<TextEncodingError>([&] {
        awaitTask(storage.renameIdentityFileReferences({ { "/a", "/b" } }, workspace.path(), twoSpaces, 1));
    }));
    EXPECT_EQ(workspace.read("config"), latin1);
    EXPECT_FALSE(workspace.exists("config.backup.1"));
}

TEST(SSHConfigStorage, AByteOrderMarkSurvivesAWrite)
{
    // ssh itself reads the mark as part of the first keyword and refuses the file.
    struct AcceptingChecker : SSHConfigHostBlockChecking {
        void check(const QByteArray &, const SSHConfigChangedBlock &) const override { }
    };
    const test::TempWorkspace workspace;
    workspace.write("config", "\xef\xbb\xbfHost a\n");
    // The checker that accepts every block replaces the default one, so this test covers only how
    // storage keeps the mark.
    SSHConfigStorage storage(std::make_shared<FileSystem>(), std::make_shared<AcceptingChecker>());
    awaitTask(storage.apply(SSHConfigMutation::Add { request("b") }, workspace.path(), twoSpaces, 0));
    EXPECT_EQ(workspace.read("config"), "\xef\xbb\xbfHost a\n\nHost b\n");
}

TEST(SSHConfigStorage, AFailedBackupLeavesTheConfigUntouched)
{
    const test::TempWorkspace workspace;
    workspace.write("config", "Host a\n");
    auto files = std::make_shared<test::FailingFileSystem>();
    // Only the copy to backup.1 fails, so the test shows that the backup is made before the config
    // is written.
    files->failingCopiesTo.insert(workspace.filePath("config.backup.1"));
    SSHConfigStorage storage(files);

    EXPECT_THROW(awaitTask(storage.apply(SSHConfigMutation::Add { request("b") }, workspace.path(), twoSpaces, 1)),
                 FileSystemError);
    EXPECT_EQ(workspace.read("config"), "Host a\n");
}

TEST(SSHConfigStorage, RenamingKeysRewritesTheConfigEvenWhenNoLineNamesThem)
{
    const test::TempWorkspace workspace;
    SSHConfigStorage storage;
    const QMap<QString, QString> renames { { workspace.filePath("id_old"), workspace.filePath("id_new") } };

    // With no config present, a rename creates nothing.
    awaitTask(storage.renameIdentityFileReferences(renames, workspace.path(), twoSpaces, 1));
    EXPECT_FALSE(workspace.exists("config")) << "no config, nothing to do";

    const QByteArray before = "Host a\n\tIdentityFile " + workspace.filePath("id_old").toUtf8() + "\nHost b\n\tUser x\n";
    workspace.write("config", before);
    // An empty map returns before reading the file, so there is no rewrite and no backup.
    awaitTask(storage.renameIdentityFileReferences({}, workspace.path(), twoSpaces, 1));
    EXPECT_EQ(workspace.read("config"), before) << "an empty map reads and writes nothing";
    EXPECT_FALSE(workspace.exists("config.backup.1"));

    // The matching IdentityFile path is replaced, and the whole file is reindented with two
    // spaces.
    awaitTask(storage.renameIdentityFileReferences(renames, workspace.path(), twoSpaces, 1));
    EXPECT_EQ(workspace.read("config"),
              "Host a\n  IdentityFile " + workspace.filePath("id_new").toUtf8() + "\nHost b\n  User x\n");
    EXPECT_EQ(workspace.read("config.backup.1"), before);

    const QByteArray renamed = workspace.read("config");
    // The map names no path in the file, yet the file is still rewritten: it is reindented with
    // four spaces and a new backup is made.
    awaitTask(storage.renameIdentityFileReferences({ { "/elsewhere/a", "/elsewhere/b" } }, workspace.path(),
                                                   SSHConfigHostPropertyIndentation::fourSpaces, 1));
    EXPECT_EQ(workspace.read("config"),
              "Host a\n    IdentityFile " + workspace.filePath("id_new").toUtf8() + "\nHost b\n    User x\n");
    EXPECT_EQ(workspace.read("config.backup.1"), renamed);
}

// createEmptyConfig creates an empty file, leaves an existing file's contents alone and throws
// FileSystemError when the directory is missing.
TEST(SSHConfigStorage, CreatingAnEmptyConfigKeepsAnExistingOne)
{
    const test::TempWorkspace workspace;
    SSHConfigStorage storage;
    awaitTask(storage.createEmptyConfig(workspace.path()));
    EXPECT_EQ(workspace.read("config"), "");
    workspace.write("config", "Host a\n", 0644);
    awaitTask(storage.createEmptyConfig(workspace.path()));
    EXPECT_EQ(workspace.read("config"), "Host a\n");
    EXPECT_THROW(awaitTask(storage.createEmptyConfig(workspace.filePath("missing"))), FileSystemError);
}
