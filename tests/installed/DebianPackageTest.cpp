// The Debian package CPack makes of the install rules: the same files under /usr, the
// dependencies the program needs to run, and on a throw-away machine an install that starts.
#include "DesktopSession.h"
#include "E2EEnvironment.h"
#include "HelperProcess.h"
#include "InstalledTree.h"
#include "QtPrinters.h"

#include "TempWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora::test;

namespace {

// SetUp skips the fixture's tests before any package is built if either dpkg tool is missing.
// makePackage builds into output_, which the fixture owns, so each test starts from a fresh, empty
// folder.
class DebianPackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : { "dpkg-deb", "dpkg-shlibdeps" }) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs dpkg-dev)";
        }
    }

    // The package of this build, made by CPack as scripts/package makes it. Compressed with gzip
    // rather than xz, which only takes longer.
    [[nodiscard]] QString makePackage()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from functions
        // that return void.
        EXPECT_TRUE(output_.isValid());
        const ToolRun cpack = runTool(QStringLiteral(VELMORA_CPACK),
                                      { QStringLiteral("--config"), QStringLiteral(VELMORA_BUILD_DIR "/CPackConfig.cmake"),
                                        QStringLiteral("-B"), output_.path(), QStringLiteral("-D"),
                                        QStringLiteral("CPACK_DEBIAN_COMPRESSION_TYPE=gzip") },
                                      300000);
        EXPECT_EQ(cpack.exitCode, 0) << cpack.output.toStdString() << cpack.errorOutput.toStdString();
        const QStringList packages = QDir(output_.path()).entryList({ QStringLiteral("velmora_*.deb") }, QDir::Files);
        // On no package this returns an empty path, which each caller's ASSERT_FALSE stops on. On
        // several packages the count check fails and the first listed is used.
        EXPECT_EQ(packages.size(), 1) << cpack.output.toStdString();
        return packages.isEmpty() ? QString() : output_.filePath(packages.constFirst());
    }

private:
    QTemporaryDir output_;
};

// Whether installing packages on this machine is the test's to do: as root on a machine that is
// thrown away after the run, and with no package of the program installed already.
std::optional<QString> systemInstallRefusal()
{
    // Only an effective user id of 0 may install with apt-get.
    if (::geteuid() != 0)
        return QStringLiteral("installing a package needs root");
    // Either variable is enough, but it must hold exactly "true" or "1".
    if (qEnvironmentVariable("CI") != QLatin1String("true") && qEnvironmentVariable("VELMORA_TEST_INSTALLS_PACKAGES") != QLatin1String("1"))
        return QStringLiteral("this machine is not a throw-away one (set CI=true or VELMORA_TEST_INSTALLS_PACKAGES=1)");
    // An exit code of 0 means dpkg knows a velmora package, which the remove at the end of the
    // test would take away.
    if (runTool(QStringLiteral("dpkg-query"), { QStringLiteral("-W"), QStringLiteral("velmora") }).exitCode == 0)
        return QStringLiteral("a velmora package is installed already");
    return std::nullopt;
}

// "-y" answers apt-get's questions, and DPkg::Lock::Timeout makes it wait up to 600 seconds for
// the dpkg lock instead of failing at once.
ToolRun apt(const QStringList &arguments)
{
    // Waits while another apt or dpkg holds the lock.
    return runTool(QStringLiteral("apt-get"),
                   QStringList { QStringLiteral("-y"), QStringLiteral("-q"), QStringLiteral("-o"),
                                 QStringLiteral("DPkg::Lock::Timeout=600") }
                       + arguments,
                   900000);
}

} // namespace

TEST_F(DebianPackageTest, HoldsTheInstalledFilesUnderUsrAndNamesWhatTheProgramNeeds)
{
    const QString package = makePackage();
    ASSERT_FALSE(package.isEmpty());
    const ToolRun contents = runTool(QStringLiteral("dpkg-deb"), { QStringLiteral("--contents"), package });
    ASSERT_EQ(contents.exitCode, 0) << contents.errorOutput.toStdString();
    QStringList files;
    // The path begins after the first "./", and for a symlink the " -> target" part is cut off.
    // For example, "./usr/lib/a.so -> a.so.1" becomes "usr/lib/a.so".
    for (const QByteArray &line : contents.output.split('\n')) {
        // "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/velmora"; folders start with "d".
        if (line.startsWith('-') || line.startsWith('l'))
            files << QString::fromUtf8(line.mid(line.indexOf("./") + 2)).section(QStringLiteral(" -> "), 0, 0);
    }
    // dpkg-deb lists files in archive order, so the listing is sorted before it is compared.
    files.sort();
    QStringList expected;
    for (const QString &file : InstalledTree::expectedFiles())
        expected << QStringLiteral("usr/") + file;
    EXPECT_EQ(files, expected);

    const ToolRun depends = runTool(QStringLiteral("dpkg-deb"), { QStringLiteral("--field"), package, QStringLiteral("Depends") });
    // Depends entries are separated by ", ". A match on the start of each entry finds
    // "libqt6widgets6 (>= 6.4)" by its name alone.
    const QStringList needs = QString::fromUtf8(depends.output).split(QStringLiteral(", "));
    const auto named = [&needs](const QString &name) {
        return std::any_of(needs.cbegin(), needs.cend(), [&name](const QString &need) { return need.startsWith(name); });
    };
    for (const QString &need : { QStringLiteral("openssh-client"), QStringLiteral("xdg-utils"), QStringLiteral("qt6-wayland"),
                                 QStringLiteral("libqt6widgets6"), QStringLiteral("libqt6svg6"),
                                 QStringLiteral("libqt6keychain1") })
        EXPECT_TRUE(named(need)) << need.toStdString() << " missing from " << depends.output.toStdString();
}

TEST_F(DebianPackageTest, InstalledOnAThrowAwayMachineItStartsAndIsRemovedWhole)
{
    // Both refusals are checked before the package is built, so a skipped run spends no time in
    // CPack.
    if (const auto refusal = systemInstallRefusal())
        GTEST_SKIP() << refusal->toStdString();
    if (const auto reason = E2EEnvironment::desktopUnavailableReason())
        GTEST_SKIP() << reason->toStdString();
    const QString package = makePackage();
    ASSERT_FALSE(package.isEmpty());

    // Given a .deb path, apt-get also installs the dependencies the package names from the
    // repositories.
    const ToolRun install = apt({ QStringLiteral("install"), QStringLiteral("--no-install-recommends"), package });
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString() << install.errorOutput.toStdString();
    const QString program = QStringLiteral("/usr/bin/velmora");
    {
        // The session lives only in this block, so the program and its display are gone before the
        // package is removed.
        DesktopSession session(*E2EEnvironment::display());
        QProcessEnvironment environment = session.environment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        StartedProgram started(program, environment);
        // The wait also ends if the program exits, so an early crash is reported with its error
        // output instead of waiting out the whole time.
        EXPECT_TRUE(DesktopSession::waitUntil(
            [&] { return session.display().showsWindowOf(started.processId()) || !started.isRunning(); }));
        EXPECT_TRUE(session.display().showsWindowOf(started.processId())) << started.errorOutput().toStdString();
    }

    const ToolRun remove = apt({ QStringLiteral("remove"), QStringLiteral("velmora") });
    EXPECT_EQ(remove.exitCode, 0) << remove.output.toStdString() << remove.errorOutput.toStdString();
    // After the remove, every installed file must be gone from /usr.
    for (const QString &file : InstalledTree::expectedFiles())
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/usr/") + file)) << file.toStdString();
}
