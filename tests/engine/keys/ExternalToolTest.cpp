#include "common/Paths.h"
#include "keys/ExternalTool.h"

#include "QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace velmora;

TEST(ExternalTool, SshKeygenHasItsRawValueAndDefaultPath)
{
    EXPECT_EQ(rawValue(ExternalTool::sshKeygen), "sshKeygen");
    EXPECT_EQ(fromRaw<ExternalTool>("sshKeygen"), ExternalTool::sshKeygen);
    EXPECT_EQ(defaultPath(ExternalTool::sshKeygen), "/usr/bin/ssh-keygen");
}

TEST(ExternalToolPath, NormalisationTrimsFallsBackExpandsAndResolves)
{
    const QString home = paths::homeDirectory();
    const QString fallback = "/usr/bin/ssh-keygen";
    struct Case {
        QString path;
        QString defaultPath;
        QString normalized;
    };
    const Case cases[] = {
        { "", fallback, fallback },
        { " \t\n", fallback, fallback },
        { "  /opt/bin/ssh-keygen \n", fallback, "/opt/bin/ssh-keygen" },
        { "~/bin/ssh-keygen", fallback, home + "/bin/ssh-keygen" },
        { "~", fallback, home },
        { "", "~/tools/keygen", home + "/tools/keygen" },
        { "/usr/./bin/../bin//ssh-keygen/", fallback, "/usr/bin/ssh-keygen" },
        { "/../usr/bin/ssh-keygen", fallback, "/usr/bin/ssh-keygen" },
        { "/..", fallback, "/" },
        { "bin/ssh-keygen", fallback, QDir::currentPath() + "/bin/ssh-keygen" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ExternalToolPath::normalizeExecutablePath(c.path, c.defaultPath), c.normalized);
    }
}

TEST(ExternalToolPath, DisplayShowsTheHomeFolderAsTilde)
{
    const QString home = paths::homeDirectory();
    if (home == "/")
        GTEST_SKIP() << "the home folder is the root, so every path lies below it";
    struct Case {
        QString path;
        QString shown;
    };
    const Case cases[] = {
        { home, "~" },
        { home + "/", "~" },
        { home + "/.local/bin/ssh-keygen", "~/.local/bin/ssh-keygen" },
        { " ~/bin/../bin/ssh-keygen ", "~/bin/ssh-keygen" },
        { home + "-other/ssh-keygen", home + "-other/ssh-keygen" },
        { "/usr/bin/ssh-keygen", "/usr/bin/ssh-keygen" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ExternalToolPath::displayPath(c.path), c.shown);
    }
}

TEST(ExternalToolStatus, EachCaseHasItsTitleAndWarningWithTheDisplayPath)
{
    const QString path = paths::homeDirectory() + "/bin/ssh-keygen";
    struct Case {
        ExternalToolStatus status;
        QString title;
        std::optional<QString> warning;
    };
    const Case cases[] = {
        { ExternalToolStatus::available(path), "Found", std::nullopt },
        { ExternalToolStatus::missing(path), "Missing",
          "ssh-keygen was not found at ~/bin/ssh-keygen. Choose the binary in Settings to enable key generation and "
          "passphrase changes." },
        { ExternalToolStatus::notExecutable(path), "Not executable",
          "ssh-keygen at ~/bin/ssh-keygen is not executable. Choose a valid binary in Settings." },
        { ExternalToolStatus::invalidBinary(path), "Invalid binary",
          "The file at ~/bin/ssh-keygen does not behave like ssh-keygen. Choose the real ssh-keygen binary in "
          "Settings." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(c.status.title(), c.title);
        EXPECT_EQ(c.status.path(), path);
        EXPECT_EQ(c.status.isAvailable(), c.status.kind() == ExternalToolStatus::Kind::available);
        EXPECT_EQ(c.status.warningMessage(), c.warning);
    }
    EXPECT_EQ(ExternalToolStatus::missing("/usr/bin/ssh-keygen").warningMessage(),
              "ssh-keygen was not found at /usr/bin/ssh-keygen. Choose the binary in Settings to enable key "
              "generation and passphrase changes.");
}
