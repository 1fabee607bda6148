#include "AwaitTask.h"
#include "QtPrinters.h"
#include "SshdHarness.h"
#include "TempWorkspace.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;
using test::awaitTask;

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

} // namespace

TEST(SSHKnownHostsScanAgainstSshd, AddsTheServersKeyOnceWithTheFingerprintSshKeygenShows)
{
    if (const std::optional<QString> reason = test::SshdHarness::unavailableReason())
        GTEST_SKIP() << reason->toStdString();
    const test::SshdHarness sshd;
    ASSERT_TRUE(sshd.isRunning());
    const test::TempWorkspace workspace;
    SSHKnownHostsStorage storage;
    const QString hostField = "[127.0.0.1]:" + QString::number(sshd.port());

    EXPECT_EQ(awaitTask(storage.scanAndAddHost("127.0.0.1", sshd.port(), workspace.path(), 2)), 1);
    const QList<SSHKnownHostEntry> entries = awaitTask(storage.loadEntries(workspace.path()));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().hosts(), hostField);
    EXPECT_EQ(entries.first().keyType(), "ssh-ed25519");
    EXPECT_EQ(entries.first().fingerprint(), test::sshKeygenFingerprint(sshd.hostPublicKeyPath()));

    const QString file = workspace.filePath("known_hosts");
    const QByteArray contents = workspace.read("known_hosts");
    const ino_t inode = inodeOf(file);
    EXPECT_EQ(awaitTask(storage.scanAndAddHost("127.0.0.1", sshd.port(), workspace.path(), 2)), 0);
    EXPECT_EQ(workspace.read("known_hosts"), contents);
    EXPECT_EQ(inodeOf(file), inode) << "the file was rewritten";
    EXPECT_FALSE(workspace.exists("known_hosts.backup.1"));
}
