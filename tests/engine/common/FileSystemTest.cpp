/*
 * Exercises FileSystem against real files in a temporary workspace. It covers moves and copies
 * that refuse to overwrite, copies that keep a private mode, and reads that reject FIFOs and stop
 * at a byte limit. It also covers errors that carry errno and its system text, exclusive file
 * creation with an exact mode, directory listings that classify entries after following links, and
 * UTC creation dates. Each test builds its own TempWorkspace, so files made in one test do not
 * reach another.
 */
#include "common/AppError.h"
#include "common/FileSystem.h"

#include "TempWorkspace.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

TEST(FileSystem, MoveAndCopyNeverReplaceAnExistingTarget)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    workspace.write("a", "first");
    workspace.write("b", "second");
    // Both calls must throw FileSystemError while the target b exists, and the reads below check
    // that neither file was touched by the failed attempt.
    EXPECT_THROW(files.moveItem(workspace.filePath("a"), workspace.filePath("b")), FileSystemError);
    EXPECT_THROW(files.copyItem(workspace.filePath("a"), workspace.filePath("b")), FileSystemError);
    EXPECT_EQ(workspace.read("a"), "first");
    EXPECT_EQ(workspace.read("b"), "second");

    // With a free target the move succeeds, and the source name is gone afterwards.
    files.moveItem(workspace.filePath("a"), workspace.filePath("c"));
    EXPECT_FALSE(workspace.exists("a"));
    EXPECT_EQ(workspace.read("c"), "first");
}

TEST(FileSystem, CopyKeepsAPrivateFileMode)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    // Mode 0600 makes the file readable by its owner only, and the copy must come out with the
    // same mode rather than a wider default.
    workspace.write("key", "secret", 0600);
    files.copyItem(workspace.filePath("key"), workspace.filePath("key-copy"));
    EXPECT_EQ(workspace.mode("key-copy"), 0600u);
    EXPECT_EQ(workspace.read("key-copy"), "secret");
}

TEST(FileSystem, ReadingAFifoFailsAtOnceInsteadOfBlocking)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    const QString fifo = workspace.filePath("pipe");
    // A FIFO with no writer would block an ordinary open, so readRegularFile must throw at once,
    // and isRegularFile must answer false.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW((void)files.readRegularFile(fifo, 1024), FileSystemError);
    EXPECT_FALSE(files.isRegularFile(fifo));
}

TEST(FileSystem, ReadingStopsAtTheLimit)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    workspace.write("big", QByteArray(100000, 'x'));
    // There are 100000 bytes on disk and the limit is 1000, so the result is cut to exactly 1000
    // bytes instead of failing.
    EXPECT_EQ(files.readRegularFile(workspace.filePath("big"), 1000).size(), 1000);
}

TEST(FileSystem, FailuresCarryTheSystemText)
{
    const FileSystem files;
    try {
        (void)files.contentsOfDirectory("/nonexistent-velmora");
        FAIL() << "listing a missing folder succeeded";
    } catch (const FileSystemError &error) {
        // The ENOENT from the failed listing is kept as errorNumber, and the description carries
        // the matching system message.
        EXPECT_EQ(error.errorNumber(), ENOENT);
        EXPECT_TRUE(error.description().contains("No such file or directory")) << error.description().toStdString();
    }
}

TEST(FileSystem, CreatingAFileGivesExactlyTheModeAskedForAndNeverReplacesAnything)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    // With umask 0077 an ordinary create of mode 0644 would come out as 0600, so expecting 0644
    // shows the requested mode is applied exactly. The old mask is restored before any assertion
    // runs, so a failing check cannot leave it changed.
    const mode_t savedMask = ::umask(0077);
    const bool created = files.createFile(workspace.filePath("new"), 0644);
    ::umask(savedMask);
    EXPECT_TRUE(created);
    EXPECT_EQ(workspace.mode("new"), 0644u);

    workspace.write("kept", "data", 0600);
    // An existing file makes createFile return false, and its contents and its mode 0600 stay as
    // they were.
    EXPECT_FALSE(files.createFile(workspace.filePath("kept"), 0644));
    EXPECT_EQ(workspace.read("kept"), "data");
    EXPECT_EQ(workspace.mode("kept"), 0600u);

    // The relative target nowhere resolves inside the workspace. createFile must return false
    // rather than follow the dangling link and create that file.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(workspace.filePath("dangling")).constData()), 0);
    EXPECT_FALSE(files.createFile(workspace.filePath("dangling"), 0644));
    EXPECT_FALSE(workspace.exists("nowhere"));
}

TEST(FileSystem, ListingTellsFilesFromFoldersAfterFollowingLinks)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    workspace.write("file", "x");
    workspace.write(".hidden", "x");
    ASSERT_TRUE(QDir(workspace.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(workspace.filePath("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(workspace.filePath("file"), workspace.filePath("link-to-file")));
    ASSERT_TRUE(QFile::link(workspace.filePath("folder"), workspace.filePath("link-to-folder")));
    ASSERT_TRUE(QFile::link(workspace.filePath("gone"), workspace.filePath("broken-link")));

    // These are the expected flags for each name. A pipe and a broken link are neither files nor
    // folders, and only the dot-prefixed name counts as hidden.
    struct Expected {
        bool isRegularFile;
        bool isDirectory;
        bool isHidden;
    };
    const std::map<QString, Expected> expected {
        { "file", { true, false, false } },           { ".hidden", { true, false, true } },
        { "folder", { false, true, false } },         { "pipe", { false, false, false } },
        { "link-to-file", { true, false, false } },   { "link-to-folder", { false, true, false } },
        { "broken-link", { false, false, false } },
    };
    const std::vector<FileSystem::Entry> entries = files.contentsOfDirectory(workspace.path());
    // The count must match the seven names exactly, so the hidden file is listed and . and .. are
    // not.
    ASSERT_EQ(entries.size(), expected.size());
    for (const FileSystem::Entry &entry : entries) {
        const auto found = expected.find(entry.name);
        ASSERT_NE(found, expected.end()) << entry.name.toStdString();
        EXPECT_EQ(entry.path, workspace.filePath(entry.name));
        EXPECT_EQ(entry.isRegularFile, found->second.isRegularFile) << entry.name.toStdString();
        EXPECT_EQ(entry.isDirectory, found->second.isDirectory) << entry.name.toStdString();
        EXPECT_EQ(entry.isHidden, found->second.isHidden) << entry.name.toStdString();
    }
}

TEST(FileSystem, CreationDateIsInUtcAndAbsentForWhatDoesNotExist)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    // Two seconds of slack let a coarse or rounded-down file timestamp still pass the lower bound.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    workspace.write("file", "x");
    ASSERT_TRUE(QFile::link(workspace.filePath("gone"), workspace.filePath("broken-link")));

    const auto created = files.creationDate(workspace.filePath("file"));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->timeSpec(), Qt::UTC);
    EXPECT_GE(*created, before);
    EXPECT_LE(*created, QDateTime::currentDateTimeUtc());
    // A broken link and a missing path both give nullopt instead of a date.
    EXPECT_EQ(files.creationDate(workspace.filePath("broken-link")), std::nullopt);
    EXPECT_EQ(files.creationDate(workspace.filePath("missing")), std::nullopt);
}
