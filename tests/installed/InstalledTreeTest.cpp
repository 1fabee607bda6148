// What `cmake --install` puts in a prefix: exactly the program, its launcher entry, its icons and
// its AppStream metadata, each as the desktop's own tools accept it.
#include "InstalledTree.h"

#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

TEST(InstalledTree, HoldsExactlyTheProgramItsLauncherEntryIconsAndMetadata)
{
    // Sorted lists make a missing file and an extra file both fail, and the failure shows the
    // difference.
    EXPECT_EQ(InstalledTree::filesUnder(InstalledTree::prefix()), InstalledTree::expectedFiles());
    EXPECT_TRUE(QFileInfo(InstalledTree::program()).isExecutable());

    // Each PNG has the size its folder names.
    for (const QString &file : InstalledTree::expectedFiles()) {
        if (!file.endsWith(QStringLiteral(".png")))
            continue;
        const QImage image(InstalledTree::prefix() + u'/' + file);
        // For share/icons/hicolor/48x48/apps/<id>.png, section 3 is 48x48 and the text before x is
        // 48. An image that fails to load fails this comparison.
        const int size = file.section(u'/', 3, 3).section(u'x', 0, 0).toInt();
        EXPECT_EQ(image.size(), QSize(size, size)) << file.toStdString();
    }
}

TEST(InstalledTree, TheLauncherEntryAndTheMetadataPassTheirValidatorsAndNameTheApplicationId)
{
    // Either tool being absent skips the whole test, because both validations run below.
    for (const char *tool : { "desktop-file-validate", "appstreamcli" }) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup installs desktop-file-utils and appstream)";
    }
    const ToolRun entry = runTool(QStringLiteral("desktop-file-validate"), { InstalledTree::desktopEntry() });
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString() << entry.errorOutput.toStdString();
    // desktop-file-validate can print hints and still exit with 0, so its output must also be
    // empty.
    EXPECT_TRUE(entry.output.isEmpty()) << "hints: " << entry.output.toStdString();
    const ToolRun metainfo = runTool(QStringLiteral("appstreamcli"),
                                     { QStringLiteral("validate"), QStringLiteral("--no-net"), InstalledTree::metainfo() });
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString() << metainfo.errorOutput.toStdString();

    EXPECT_EQ(InstalledTree::desktopEntryValue(QStringLiteral("Icon")), VELMORA_APPLICATION_ID);
    EXPECT_EQ(InstalledTree::desktopEntryValue(QStringLiteral("Exec")), InstalledTree::program())
        << "the entry starts the installed program by its full path";
    QFile file(InstalledTree::metainfo());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.contains("<id>" VELMORA_APPLICATION_ID "</id>"));
    EXPECT_TRUE(xml.contains("<launchable type=\"desktop-id\">" VELMORA_APPLICATION_ID ".desktop</launchable>"));
    // Counts the opening image tags in the raw XML.
    EXPECT_EQ(xml.count("<image>"), 8) << "the README's eight pictures";
}

namespace {

// Every folder and file under a folder, relative to it; folders end with "/".
QStringList treeUnder(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get a trailing slash, so a folder the install created and the uninstall left
        // empty still differs from the earlier snapshot.
        entries << path.mid(folder.size() + 1) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

ToolRun runInstallScript(const QStringList &arguments)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The build at hand stands in for the Release build the script would make.
    environment.insert(QStringLiteral("VELMORA_RELEASE_DIR"), QStringLiteral(VELMORA_BUILD_DIR));
    script.setProcessEnvironment(environment);
    script.setStandardInputFile(QProcess::nullDevice());
    script.start(QStringLiteral(VELMORA_SOURCE_DIR "/scripts/install"), arguments);
    ToolRun run;
    // After a ten-minute timeout, the ToolRun is returned without its fields filled in.
    if (!script.waitForFinished(600000))
        return run;
    // A crashed script reports -1, so a crash never passes as exit code 0.
    run.exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    run.output = script.readAllStandardOutput();
    run.errorOutput = script.readAllStandardError();
    return run;
}

} // namespace

TEST(InstallScript, UninstallRemovesExactlyWhatTheInstallAddedAndKeepsWhatWasThere)
{
    QTemporaryDir home;
    // The space and the hidden .local folder check that the script handles such paths and quotes
    // them.
    const QString prefix = home.filePath(QStringLiteral("with space/.local"));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/applications")));
    // This file existed before the install, so it must still be there after the uninstall.
    QFile other(prefix + QStringLiteral("/share/applications/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const QStringList before = treeUnder(prefix);

    const ToolRun install = runInstallScript({ prefix });
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString() << install.errorOutput.toStdString();
    QStringList installed = InstalledTree::expectedFiles();
    // Besides the installed files, the script leaves a list of them under share/velmora. The file
    // that was already there stays.
    installed << QStringLiteral("share/applications/other.desktop") << QStringLiteral("share/velmora/installed-files");
    installed.sort();
    EXPECT_EQ(InstalledTree::filesUnder(prefix), installed);
    QFile entry(prefix + QStringLiteral("/share/applications/" VELMORA_APPLICATION_ID ".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The install script writes the Exec value in quotes because the prefix contains a space.
    EXPECT_TRUE(entry.readAll().contains("\nExec=\"" + prefix.toUtf8() + "/bin/velmora\"\n"))
        << "the entry starts the installed program by its full path, quoted for the space";

    const ToolRun uninstall = runInstallScript({ QStringLiteral("--uninstall"), prefix });
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString() << uninstall.errorOutput.toStdString();
    // The comparison covers folders as well as files. Folders the install made must be gone, and
    // share/applications, which existed before, must remain.
    EXPECT_EQ(treeUnder(prefix), before);
}
