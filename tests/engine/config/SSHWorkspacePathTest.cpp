#include "ScopedEnvironment.h"
#include "TempWorkspace.h"
#include "common/FileSystem.h"
#include "config/PreferenceValues.h"
#include "config/SSHWorkspacePath.h"
#include "config/SSHWorkspaceValidator.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Points HOME elsewhere for one test.
class HomeOverride : public test::ScopedEnvironmentVariable {
public:
    explicit HomeOverride(const QString &home)
        : ScopedEnvironmentVariable("HOME", home.toLocal8Bit())
    {
    }
};

} // namespace

TEST(SSHWorkspacePath, NormalisesTypedPathsToOneAbsoluteForm)
{
    const HomeOverride home("/home/me");
    struct Case {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        { "", "/home/me/.ssh" },
        { "   \t\n", "/home/me/.ssh" },
        { "~/.ssh/", "/home/me/.ssh" },
        { "~/.ssh", "/home/me/.ssh" },
        { " ~/x/../.ssh ", "/home/me/.ssh" },
        { "/", "/" },
        { "/srv/./keys//", "/srv/keys" },
        { "/../etc", "/etc" },
        { "relative/dir", QDir::currentPath() + "/relative/dir" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SSHWorkspacePath::normalizeDirectoryPath(c.input), c.expected) << c.input.toStdString();
    EXPECT_EQ(SSHWorkspacePath::defaultDirectoryPath(), "/home/me/.ssh");
}

TEST(SSHWorkspacePath, ShowsPathsUnderHomeWithTilde)
{
    const HomeOverride home("/home/me");
    EXPECT_EQ(SSHWorkspacePath::displayPath("/home/me"), "~");
    EXPECT_EQ(SSHWorkspacePath::displayPath("/home/me/.ssh/"), "~/.ssh");
    EXPECT_EQ(SSHWorkspacePath::displayPath("/home/meadow"), "/home/meadow");
    EXPECT_EQ(SSHWorkspacePath::configFilePath("~/.ssh"), "/home/me/.ssh/config");
    EXPECT_EQ(SSHWorkspacePath::configDisplayPath("~/.ssh"), "~/.ssh/config");
    EXPECT_EQ(SSHWorkspacePath::configFilePath("/"), "/config");
    EXPECT_EQ(SSHWorkspacePath::configDisplayPath("/"), "/config");
    EXPECT_EQ(SSHWorkspacePath::knownHostsFilePath("~/.ssh/"), "/home/me/.ssh/known_hosts");
    EXPECT_EQ(SSHWorkspacePath::knownHostsDisplayPath("~/.ssh/"), "~/.ssh/known_hosts");
    EXPECT_EQ(SSHWorkspacePath::knownHostsFilePath("/"), "/known_hosts");
    EXPECT_EQ(SSHWorkspacePath::knownHostsDisplayPath("/"), "/known_hosts");
}

TEST(SSHWorkspaceValidator, AcceptsAReadableDirectoryAndReturnsItNormalised)
{
    const test::TempWorkspace workspace;
    EXPECT_EQ(SSHWorkspaceValidator().validate(" " + workspace.path() + "/ "), workspace.path());
}

TEST(SSHWorkspaceValidator, RefusesMissingPathsAndFilesWithTheHomeRelativePath)
{
    const test::TempWorkspace workspace;
    const HomeOverride home(workspace.path());
    workspace.write("config", "Host a\n");
    try {
        (void)SSHWorkspaceValidator().validate(workspace.filePath("config"));
        FAIL() << "a regular file was accepted";
    } catch (const SSHWorkspaceDirectoryError &error) {
        EXPECT_EQ(error.description(), "The SSH workspace path is not a directory: ~/config");
    }
    try {
        (void)SSHWorkspaceValidator().validate("~/missing/");
        FAIL() << "a missing directory was accepted";
    } catch (const SSHWorkspaceDirectoryError &error) {
        EXPECT_EQ(error.description(), "The SSH workspace directory does not exist: ~/missing");
    }
}

namespace {

class UnlistableFileSystem : public FileSystem {
public:
    std::vector<Entry> contentsOfDirectory(const QString &path) const override
    {
        throw FileSystemError(EACCES, "Cannot list", path);
    }
};

class UnreadableFileSystem : public UnlistableFileSystem {
public:
    bool isReadableByUser(const QString &) const override { return false; }
};

} // namespace

TEST(SSHWorkspaceValidator, RefusesADirectoryItCannotRead)
{
    // A directory with mode 0000 is still readable by root, so the refusals come from the seam.
    const test::TempWorkspace workspace;
    const HomeOverride home(workspace.path());
    for (const auto &fileSystem : { std::shared_ptr<const FileSystem>(std::make_shared<UnreadableFileSystem>()),
                                     std::shared_ptr<const FileSystem>(std::make_shared<UnlistableFileSystem>()) }) {
        try {
            (void)SSHWorkspaceValidator(fileSystem).validate(workspace.path());
            FAIL() << "an unreadable directory was accepted";
        } catch (const SSHWorkspaceDirectoryError &error) {
            EXPECT_EQ(error, SSHWorkspaceDirectoryError(SSHWorkspaceDirectoryError::Kind::unreadable, "~"));
            EXPECT_EQ(error.description(), "The SSH workspace directory is not readable: ~");
        }
    }
}

TEST(PreferenceValues, IndentationBacksOnlyTwoAndFourSpaces)
{
    EXPECT_EQ(fromRaw<SSHConfigHostPropertyIndentation>(2), SSHConfigHostPropertyIndentation::twoSpaces);
    EXPECT_EQ(fromRaw<SSHConfigHostPropertyIndentation>(4), SSHConfigHostPropertyIndentation::fourSpaces);
    EXPECT_EQ(fromRaw<SSHConfigHostPropertyIndentation>(3), std::nullopt);
    EXPECT_EQ(title(SSHConfigHostPropertyIndentation::fourSpaces), "4 spaces");
    EXPECT_EQ(value(SSHConfigHostPropertyIndentation::twoSpaces), "  ");
    EXPECT_EQ(value(SSHConfigHostPropertyIndentation::fourSpaces), "    ");
}

TEST(PreferenceValues, BackupLimitIsClampedToZeroThroughFive)
{
    EXPECT_EQ(SSHConfigBackupLimit::clamped(-3), 0);
    EXPECT_EQ(SSHConfigBackupLimit::clamped(3), 3);
    EXPECT_EQ(SSHConfigBackupLimit::clamped(9), 5);
}

TEST(PreferenceValues, ReadOnlyRefusalHasASheetTextAndANotificationText)
{
    const ReadOnlyModeRestrictionError error;
    EXPECT_EQ(error.description(), "Operation is unavailable. Exit Read-only mode to perform it.");
    EXPECT_EQ(error.notificationMessage(), "Operation is unavailable.");
}
