/*
 * Runs a real scan against a test sshd serving ed25519, ecdsa and rsa host keys, and checks each
 * shown fingerprint and type against what ssh-keygen lists for the served public keys. It then
 * adds one chosen scanned key to a workspace with no known_hosts and checks the file ssh-keygen
 * reads back. The scan must create no file. A second addition of the same key must leave the
 * file's bytes and inode unchanged and make no backup.
 */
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

// Comparing inodes tells an untouched file apart from one replaced by a new file with the same
// bytes; a failed stat leaves the zeroed struct, so the inode is 0.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

// "<fingerprint> (<TYPE>)" for each key of a public key or known_hosts file, as `ssh-keygen -l`
// prints them.
QStringList sshKeygenListing(const QString &path)
{
    const test::ToolRun run = test::runTool("ssh-keygen", { "-l", "-E", "sha256", "-f", path });
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    QStringList keys;
    for (const QString &line : QString::fromUtf8(run.output).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(' ');
        // For a line of the form "<bits> <fingerprint> <comment> (<TYPE>)", field 1 is the
        // fingerprint and the last field is the type in parentheses, so any words of the comment
        // in between are dropped.
        keys.append(fields.value(1) + ' ' + fields.last());
    }
    return keys;
}

} // namespace

TEST(SSHKnownHostsScanAgainstSshd, ShowsEveryHostKeyAsSshKeygenListsItAndAddsOnlyWhatItIsGiven)
{
    if (const std::optional<QString> reason = test::SshdHarness::unavailableReason())
        GTEST_SKIP() << reason->toStdString();
    const test::SshdHarness sshd({ "ed25519", "ecdsa", "rsa" });
    ASSERT_TRUE(sshd.isRunning());
    const test::TempWorkspace workspace;
    SSHKnownHostsStorage storage;
    // Keys for a non-default port are written as "[host]:port", and every scanned line must begin
    // with that field and a space.
    const QString hostField = "[127.0.0.1]:" + QString::number(sshd.port());

    const QList<SSHScannedHostKey> keys = awaitTask(storage.scanHost("127.0.0.1", sshd.port()));
    EXPECT_FALSE(workspace.exists("known_hosts")) << "a scan writes nothing";
    QStringList shown;
    QStringList served;
    for (const SSHScannedHostKey &key : keys) {
        EXPECT_TRUE(key.line.startsWith(hostField + ' ')) << key.line.toStdString();
        shown.append(key.fingerprint + " (" + key.displayKeyType + ")");
    }
    for (const QString &path : sshd.hostPublicKeyPaths())
        served += sshKeygenListing(path);
    // Sorting both lists makes the comparison independent of the order in which sshd offers the
    // keys and the scan reports them.
    shown.sort();
    served.sort();
    EXPECT_EQ(shown, served);

    // Only the key confirmed is written, as ssh-keygen reads it back.
    ASSERT_EQ(keys.size(), 3);
    // Choosing the middle key rather than the first shows that the addition writes what it is
    // given, not the head of the scan.
    const QList<SSHScannedHostKey> confirmed = { keys[1] };
    EXPECT_EQ(awaitTask(storage.addHostKeys(confirmed, workspace.path(), 2)), confirmed);
    const QString file = workspace.filePath("known_hosts");
    EXPECT_EQ(workspace.read("known_hosts"), (keys[1].line + '\n').toUtf8());
    EXPECT_EQ(sshKeygenListing(file), QStringList { keys[1].fingerprint + " (" + keys[1].displayKeyType + ")" });

    const QByteArray contents = workspace.read("known_hosts");
    const ino_t inode = inodeOf(file);
    // The key is already in the file, so the call returns no added keys and must neither append
    // nor back up.
    EXPECT_TRUE(awaitTask(storage.addHostKeys(confirmed, workspace.path(), 2)).isEmpty());
    EXPECT_EQ(workspace.read("known_hosts"), contents);
    EXPECT_EQ(inodeOf(file), inode) << "the file was rewritten";
    EXPECT_FALSE(workspace.exists("known_hosts.backup.1"));
}
