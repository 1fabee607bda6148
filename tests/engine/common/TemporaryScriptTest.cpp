/*
 * Tests TemporaryScript and shellQuoted. A script object picks a unique name from a prefix, a UUID
 * and a suffix, and writes nothing until write(). It creates the file with mode 0700, refuses to
 * replace anything already at its path, and deletes its file when destroyed unless keep() was
 * called. shellQuoted is checked by running each quoted text through /bin/sh and comparing what
 * printf prints.
 */
#include "common/AppError.h"
#include "common/TemporaryScript.h"

#include "QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;

namespace {

// lstat reports a link's own mode rather than its target's, and the mask keeps only the permission
// and special bits.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

} // namespace

TEST(TemporaryScript, IsPrivateUniquelyNamedAndGoneWithItsOwnerUnlessKept)
{
    QString removedPath;
    QString keptPath;
    {
        // Two scripts with the same prefix and suffix must still get different paths.
        TemporaryScript removed(QStringLiteral("test-script"), QStringLiteral(".command"));
        TemporaryScript kept(QStringLiteral("test-script"), QStringLiteral(".command"));
        removedPath = removed.path();
        keptPath = kept.path();
        EXPECT_NE(removedPath, keptPath);
        // The file name is the prefix, a dash, an upper-case UUID and the suffix.
        EXPECT_TRUE(QRegularExpression("^test-script-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.command$")
                        .match(QFileInfo(removedPath).fileName())
                        .hasMatch())
            << removedPath.toStdString();
        EXPECT_FALSE(QFileInfo::exists(removedPath)) << "nothing is written before write()";

        removed.write("#!/bin/sh\n");
        kept.write("#!/bin/sh\n");
        EXPECT_EQ(modeOf(removedPath), 0700u);
        // Only kept survives the end of the scope, because removed's destructor deletes its file.
        kept.keep();
    }
    EXPECT_FALSE(QFileInfo::exists(removedPath));
    EXPECT_TRUE(QFileInfo::exists(keptPath));
    // A kept file is left to its owner, so the test removes it itself.
    QFile::remove(keptPath);
}

TEST(TemporaryScript, NeverReplacesAFileOrLinkAlreadyAtItsPath)
{
    TemporaryScript script(QStringLiteral("test-script"), QStringLiteral(".sh"));
    // A dangling link placed at the chosen path before write() must make write() throw without
    // following the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/target"), script.path()));
    EXPECT_THROW(script.write("#!/bin/sh\n"), FileSystemError);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/target")));
    EXPECT_TRUE(QFileInfo(script.path()).isSymLink()) << "the stranger's link is not ours to remove";
    QFile::remove(script.path());
}

TEST(TemporaryScript, ShellQuotingKeepsEveryCharacter)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("it's"),
        QStringLiteral("''"),
        QStringLiteral("with  two spaces"),
        QStringLiteral("$(id) and `id` and ${HOME}"),
        QStringLiteral("\"double\" \\ back\\slash"),
        QStringLiteral("line\nbreak\ttab"),
        QStringLiteral("*?[a] ~ ; | & > <"),
        QStringLiteral("Grüße, 東京, 🔑"),
    };
    for (const QString &text : texts) {
        QProcess shell;
        // %s prints its argument exactly, so any change the quoting lets the shell make shows up
        // in the output.
        shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("printf %s ") + shellQuoted(text) });
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), text);
    }
    // Each single quote ends the quoted run, is added as an escaped quote, and then a new quoted
    // run begins.
    EXPECT_EQ(shellQuoted(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
}
