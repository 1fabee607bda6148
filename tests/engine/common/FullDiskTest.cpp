/*
 * Runs every writer of config, known_hosts and public key files on a tiny tmpfs filled so that
 * zero or one page stays free. Each writer must fail with the ENOSPC text while leaving the
 * original byte for byte and no stray files. A Writer bundles one operation with the file it
 * rewrites, that file's starting contents and whether it rotates backups, and writers() builds
 * them over shared storage objects. The known_hosts scan uses a fake ssh-keyscan script written by
 * the test. Each Room sets the backup limit and the free space, and rooms with backups are skipped
 * for writers that make none.
 */
#include "AwaitTask.h"
#include "QtPrinters.h"
#include "SmallTmpfs.h"
#include "TempWorkspace.h"
#include "common/AppError.h"
#include "common/FileSystem.h"
#include "config/SSHConfigStorage.h"
#include "keys/SSHKeyStore.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace velmora;
using test::awaitTask;

namespace {

// One ed25519 public key line serves as the host key in every known_hosts fixture, as the fake
// scan's output and as the public key file body.
const QByteArray knownHostKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIMF+73uF0jWFMq6oKFujSQGlAFoWJyurX79rUQGvj5BO";

struct Writer {
    const char *name;
    QString file; // the workspace file it overwrites
    QByteArray original;
    // Only writers that rotate numbered backups are run in rooms that allow a backup.
    bool makesBackups;
    // Runs the operation on the given folder with the given backup limit, and the test expects it
    // to fail with an AppError.
    std::function<void(const QString &workspace, int backupLimit)> write;
};

QStringList listing(const QString &folder)
{
    // Hidden and system entries are listed too, sorted by name, so a leftover temporary file or
    // partial backup shows up in the comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::vector<Writer> writers(const QString &keyscanPath)
{
    // The lambdas capture these shared pointers by value, so each writer keeps its storage object
    // alive for as long as the writer is held.
    const auto configStorage = std::make_shared<SSHConfigStorage>();
    const auto knownHosts = std::make_shared<SSHKnownHostsStorage>(std::make_shared<FileSystem>(), keyscanPath);
    const auto indentation = SSHConfigHostPropertyIndentation::twoSpaces;
    return {
        { "config add", "config", "Host a\n  HostName a.example\n", true,
          [=](const QString &workspace, int limit) {
              const SSHConfigHostSaveRequest request { "b", { { QUuid::createUuid(), "HostName", "b.example" } } };
              awaitTask(configStorage->apply(SSHConfigMutation::Add { request }, workspace, indentation, limit));
          } },
        { "config delete", "config", "Host a\n  HostName a.example\n\nHost b\n  User bob\n", true,
          [=](const QString &workspace, int limit) {
              // The delete targets the first parsed entry, Host a, which is reloaded from the file
              // just written to the workspace.
              const SSHConfigEntry first = awaitTask(configStorage->loadEntries(workspace)).at(0);
              awaitTask(configStorage->apply(SSHConfigMutation::Delete { first }, workspace, indentation, limit));
          } },
        { "known_hosts delete", "known_hosts", "a.example " + knownHostKey + "\nb.example " + knownHostKey + "\n", true,
          [=](const QString &workspace, int limit) {
              const SSHKnownHostEntry first = awaitTask(knownHosts->loadEntries(workspace)).at(0);
              awaitTask(knownHosts->deleteEntry(first, workspace, limit));
          } },
        { "known_hosts scan", "known_hosts", "a.example " + knownHostKey + "\n", true,
          [=](const QString &workspace, int limit) {
              // scanHost runs the fake ssh-keyscan at keyscanPath, whose output is a single line
              // for scanned.example.
              const QList<SSHScannedHostKey> keys = awaitTask(knownHosts->scanHost("scanned.example", 22));
              (void)awaitTask(knownHosts->addHostKeys(keys, workspace, limit));
          } },
        { "public key comment", "k.pub", knownHostKey + " old comment\n", false,
          [](const QString &workspace, int) {
              SSHKeyItem key;
              key.filePath = key.id = workspace + "/k.pub";
              key.publicKeyPath = key.filePath;
              key.kind = SSHKeyKind::publicKey;
              // updateComment takes no backup limit, which matches makesBackups being false for
              // this writer.
              SSHKeyStore(std::make_shared<FileSystem>(), "/usr/bin/ssh-keygen").updateComment(key, "new comment");
          } },
    };
}

} // namespace

TEST(FullDisk, EveryWriterFailsAndLeavesTheOriginalByteForByte)
{
    test::TempWorkspace tools;
    // An executable fake ssh-keyscan with mode 0755 prints a fixed line instead of contacting any
    // host.
    const QString keyscan = tools.write("ssh-keyscan", "#!/bin/sh\necho 'scanned.example " + knownHostKey + "'\n", 0755);

    struct Room {
        const char *name;
        int backupLimit;
        qint64 freePages;
    };
    // freePages 0 leaves no room for any write. freePages 1 leaves room for the backup copy, but
    // the assertions below expect the rewrite itself to fail.
    const Room rooms[] = {
        { "no room, no backups", 0, 0 },
        { "no room for the backup", 1, 0 },
        { "room for the backup only", 1, 1 },
    };
    for (const Writer &writer : writers(keyscan)) {
        for (const Room &room : rooms) {
            // A room with a backup limit only makes sense for writers that rotate backups.
            if (room.backupLimit > 0 && !writer.makesBackups)
                continue;
            SCOPED_TRACE(std::string(writer.name) + ", " + room.name);
            QString whyNot;
            // Each case gets a fresh 64 KiB tmpfs, and when mounting is impossible the whole test
            // is skipped with the reason.
            const auto tmpfs = test::SmallTmpfs::mount(64 * 1024, whyNot);
            if (!tmpfs)
                GTEST_SKIP() << whyNot.toStdString();
            const QString workspace = tmpfs->filePath("ssh");
            ASSERT_TRUE(QDir().mkdir(workspace));
            QFile file(workspace + "/" + writer.file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(writer.original) == writer.original.size());
            file.close();
            // The tmpfs is filled only after the original is written, so the fixture itself does
            // not run out of space.
            tmpfs->fillLeavingPages(room.freePages);

            std::optional<QString> failure;
            try {
                writer.write(workspace, room.backupLimit);
            } catch (const AppError &error) {
                failure = error.description();
            }

            ASSERT_TRUE(failure) << "the write was reported as done";
            // The error text must include the system's ENOSPC message, as strerror gives it in the
            // local encoding.
            EXPECT_TRUE(failure->contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << failure->toStdString();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), writer.original);
            file.close();
            QStringList expected { writer.file };
            // With one free page the backup is expected to exist beside the original. With no free
            // page, no other entry may exist.
            if (room.freePages > 0)
                expected << writer.file + ".backup.1";
            EXPECT_EQ(listing(workspace), expected) << "a temporary file or a partial backup was left";
            if (room.freePages > 0) {
                QFile backup(file.fileName() + ".backup.1");
                ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
                EXPECT_EQ(backup.readAll(), writer.original);
            }
        }
    }
}
