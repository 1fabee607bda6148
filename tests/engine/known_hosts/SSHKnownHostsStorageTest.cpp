/*
 * Exercises SSHKnownHostsStorage on temporary folders: loading, deleting and adding known_hosts
 * lines, scanning through a scripted ssh-keyscan, and creating an empty file. FakeKeyscan replaces
 * the scanner with a shell script. Beforehand the test sets what the script prints, what it writes
 * to stderr and whether it hangs, and the script records the arguments it received. scanned() and
 * the parse calls build keys and entries through the storage's own parser, so deletes and
 * additions get the same types the application passes. The cases cover line-ending handling,
 * backups taken before writes, refusal to rewrite non-UTF-8 files, argument checks before a scan,
 * and concurrent changes that must all survive.
 */
#include "AwaitTask.h"
#include "ErrorOf.h"
#include "FailingFileSystem.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"
#include "common/TextFile.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;
using test::awaitTask;
using test::errorOf;

namespace {

using namespace std::chrono_literals;

const QByteArray edKey = "AAAAC3NzaC1lZDI1NTE5AAAAIMF+73uF0jWFMq6oKFujSQGlAFoWJyurX79rUQGvj5BO";
const QByteArray otherKey = "AAAAC3NzaC1lZDI1NTE5AAAAIMYtFXqaTxU9bbfMyQwq3tRaciCaQu4OIZIkzTJ31Fr1";

// Builds "<host> ssh-ed25519 <key>"; lines for different hosts differ even with the same key,
// which the delete cases rely on.
QByteArray line(const QByteArray &host, const QByteArray &key = edKey) { return host + " ssh-ed25519 " + key; }

// A stand-in for ssh-keyscan in its own folder: it records its arguments, one a line, and prints
// what the test put in "out" and "err" beside it.
class FakeKeyscan {
public:
    // The script writes its arguments to "arguments", one per line, then prints "out" and "err" if
    // they exist. A "hang" file makes it exec a 600-second sleep. Otherwise it exits 1 even after
    // printing keys, and the scan tests still expect those keys back.
    FakeKeyscan()
    {
        path_ = folder_.write("ssh-keyscan",
                              "#!/bin/sh\n"
                              "dir=$(dirname \"$0\")\n"
                              "printf '%s\\n' \"$@\" > \"$dir/arguments\"\n"
                              "[ -f \"$dir/out\" ] && cat \"$dir/out\"\n"
                              "[ -f \"$dir/err\" ] && cat \"$dir/err\" >&2\n"
                              "[ -f \"$dir/hang\" ] && exec sleep 600\n"
                              "exit 1\n",
                              0755);
    }

    // Both files are written on every call, so a call without error text clears error text left by
    // an earlier call.
    void prints(const QByteArray &output, const QByteArray &errorOutput = {}) const
    {
        folder_.write("out", output);
        folder_.write("err", errorOutput);
    }
    void hangs() const { folder_.write("hang", {}); }

    [[nodiscard]] const QString &path() const { return path_; }
    // The script writes "arguments" first, so the file exists exactly when the scanner was
    // started.
    [[nodiscard]] bool ran() const { return folder_.exists("arguments"); }
    [[nodiscard]] QStringList arguments() const
    {
        return QString::fromUtf8(folder_.read("arguments")).split('\n', Qt::SkipEmptyParts);
    }

private:
    test::TempWorkspace folder_;
    QString path_;
};

// The key a scan returns for this line.
SSHScannedHostKey scanned(const QByteArray &keyLine)
{
    // Parses the line as a one-line known_hosts document and fills line, displayKeyType and
    // fingerprint from its first entry, as a scan would.
    const SSHKnownHostEntry entry = SSHKnownHostsStorage::parse(QString::fromUtf8(keyLine)).at(0);
    return { entry.rawLine(), entry.displayKeyType(), entry.fingerprint() };
}

// Reduces a thrown SSHKnownHostsError to its kind, and no error to nullopt, so a table of expected
// kinds is checked with one EXPECT_EQ.
std::optional<SSHKnownHostsError::Kind> knownHostsErrorOf(const std::function<void()> &operation)
{
    const auto error = errorOf<SSHKnownHostsError>(operation);
    return error ? std::optional(error->kind()) : std::nullopt;
}

} // namespace

TEST(SSHKnownHostsStorage, LoadingNeedsTheFileAndReadsAnEmptyOneAsNoEntries)
{
    const test::TempWorkspace workspace;
    SSHKnownHostsStorage storage;
    const auto missing = errorOf<SSHKnownHostsError>([&] { awaitTask(storage.loadEntries(workspace.path())); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->description(), "known_hosts file does not exist.");

    // A missing file is an error, but an empty file loads as zero entries.
    workspace.write("known_hosts", "");
    EXPECT_TRUE(awaitTask(storage.loadEntries(workspace.path())).isEmpty());
    workspace.write("known_hosts", line("a") + "\n");
    EXPECT_EQ(awaitTask(storage.loadEntries(workspace.path())).size(), 1);
}

TEST(SSHKnownHostsStorage, DeletingRemovesTheEntrysLineWhereverItWentSinceLoading)
{
    // The entry is parsed from "loaded", while the file holds "onDisk" when the delete runs, so
    // the delete must find the entry's line in the current file.
    struct Case {
        const char *name;
        QByteArray loaded;
        int entryIndex;
        QByteArray onDisk; // the file when the delete runs
        QByteArray expected;
    };
    const QByteArray a = line("a"), b = line("b"), c = line("c");
    // In "unchanged, an identical line earlier", a,b,a with entry 2 leaves a,b, so the copy at the
    // entry's own position goes, not the first a. In "moved down by a new line", b has moved one
    // line down and is still removed. In "moved and duplicated", the entry's position holds "# x"
    // and one of the two b lines goes. With "mixed endings become CR LF", deleting b from a\n
    // b\r\n c\n gives a\r\n c\r\n. With "mixed with a lone CR", every kept line ends in CR.
    const Case cases[] = {
        { "unchanged, an identical line earlier", a + "\n" + b + "\n" + a + "\n", 2, a + "\n" + b + "\n" + a + "\n",
          a + "\n" + b + "\n" },
        { "moved down by a new line", a + "\n" + b + "\n", 1, c + "\n" + a + "\n" + b + "\n", c + "\n" + a + "\n" },
        { "moved and duplicated", a + "\n" + b + "\n", 1, b + "\n" + "# x\n" + b + "\n", "# x\n" + b + "\n" },
        { "CR LF stays", a + "\r\n" + b + "\r\n", 0, a + "\r\n" + b + "\r\n", b + "\r\n" },
        { "mixed endings become CR LF", a + "\n" + b + "\r\n" + c + "\n", 1, a + "\n" + b + "\r\n" + c + "\n",
          a + "\r\n" + c + "\r\n" },
        { "the last line keeps the final break", a + "\n" + b + "\n", 1, a + "\n" + b + "\n", a + "\n" },
        { "no final break", a + "\n" + b, 0, a + "\n" + b, b },
        { "the only line", a, 0, a, "" },
        { "CR stays", a + "\r" + b + "\r", 1, a + "\r" + b + "\r", a + "\r" },
        { "CR LF, an identical line earlier", a + "\r\n" + b + "\r\n" + a + "\r\n", 2,
          a + "\r\n" + b + "\r\n" + a + "\r\n", a + "\r\n" + b + "\r\n" },
        { "a line that only begins with it is another line", a + "\n", 0, a + " x\n" + a + "\n" + a + "\n",
          a + " x\n" + a + "\n" },
        { "mixed, the last line without a break", a + "\r\n" + b + "\n" + c, 2, a + "\r\n" + b + "\n" + c,
          a + "\r\n" + b },
        { "mixed with a lone CR", a + "\r" + b + "\n" + c + "\n", 0, a + "\r" + b + "\n" + c + "\n",
          b + "\r" + c + "\r" },
        { "non-ASCII hosts", line("caf\xc3\xa9") + "\n" + b + "\n", 0, line("caf\xc3\xa9") + "\n" + b + "\n", b + "\n" },
    };
    SSHKnownHostsStorage storage;
    for (const Case &test : cases) {
        const test::TempWorkspace workspace;
        // The third argument is 0, and no case checks for a backup.
        const SSHKnownHostEntry entry = SSHKnownHostsStorage::parse(QString::fromUtf8(test.loaded)).at(test.entryIndex);
        workspace.write("known_hosts", test.onDisk);
        awaitTask(storage.deleteEntry(entry, workspace.path(), 0));
        EXPECT_EQ(workspace.read("known_hosts"), test.expected) << test.name;
    }
}

TEST(SSHKnownHostsStorage, DeletingAnEntryThatIsGoneWritesNothing)
{
    const test::TempWorkspace workspace;
    // The second line differs from entry b's line only by an extra space, and that is enough for
    // the entry to count as gone: lines are matched whole.
    const QByteArray before = line("a") + "\n" + line("b ") + "\n";
    const SSHKnownHostEntry entry = SSHKnownHostsStorage::parse(line("a") + "\n" + line("b") + "\n").at(1);
    SSHKnownHostsStorage storage;

    // Without a file the delete fails as fileMissing before any search.
    EXPECT_EQ(knownHostsErrorOf([&] { awaitTask(storage.deleteEntry(entry, workspace.path(), 3)); }),
              SSHKnownHostsError::Kind::fileMissing);
    workspace.write("known_hosts", before);
    const auto error = errorOf<SSHKnownHostsError>([&] { awaitTask(storage.deleteEntry(entry, workspace.path(), 3)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "The selected known_hosts entry could not be found.");
    // A delete that finds nothing leaves the file as it was and makes no backup.
    EXPECT_EQ(workspace.read("known_hosts"), before);
    EXPECT_FALSE(workspace.exists("known_hosts.backup.1"));
}

TEST(SSHKnownHostsStorage, DeletingBacksUpFirstAndStopsWhenTheBackupFails)
{
    const test::TempWorkspace workspace;
    const QByteArray before = line("a") + "\n" + line("b") + "\n";
    workspace.write("known_hosts", before);
    const SSHKnownHostEntry entry = SSHKnownHostsStorage::parse(before).at(0);

    auto files = std::make_shared<test::FailingFileSystem>();
    // Only the copy to known_hosts.backup.1 fails. The FileSystemError together with the unchanged
    // file shows the backup comes before any write and that a failed backup stops the delete.
    files->failingCopiesTo.insert(workspace.filePath("known_hosts.backup.1"));
    SSHKnownHostsStorage failing(files, SSHKnownHostsStorage::defaultKeyscanPath);
    EXPECT_THROW(awaitTask(failing.deleteEntry(entry, workspace.path(), 2)), FileSystemError);
    EXPECT_EQ(workspace.read("known_hosts"), before);

    SSHKnownHostsStorage storage;
    awaitTask(storage.deleteEntry(entry, workspace.path(), 2));
    EXPECT_EQ(workspace.read("known_hosts"), line("b") + "\n");
    // With a working file system the backup holds the whole file as it was before the delete.
    EXPECT_EQ(workspace.read("known_hosts.backup.1"), before);
}

TEST(SSHKnownHostsStorage, AFileThatIsNotUTF8IsNeverRewritten)
{
    const test::TempWorkspace workspace;
    const FakeKeyscan keyscan;
    keyscan.prints(line("new") + "\n");
    // The lone byte after "caf" is not valid UTF-8, so the whole file must be refused, including
    // its valid line a.
    const QByteArray before = line("caf\xe9") + "\n" + line("a") + "\n";
    workspace.write("known_hosts", before);
    SSHKnownHostsStorage storage(std::make_shared<FileSystem>(), keyscan.path());

    EXPECT_TRUE(errorOf<TextEncodingError>([&] { awaitTask(storage.loadEntries(workspace.path())); }));
    const SSHKnownHostEntry entry = SSHKnownHostsStorage::parse(line("a") + "\n").at(0);
    EXPECT_TRUE(errorOf<TextEncodingError>([&] { awaitTask(storage.deleteEntry(entry, workspace.path(), 1)); }));
    EXPECT_TRUE(errorOf<TextEncodingError>(
        [&] { awaitTask(storage.addHostKeys({ scanned(line("new")) }, workspace.path(), 1)); }));
    // Load, delete and add each throw TextEncodingError, and none of them writes the file or a
    // backup.
    EXPECT_EQ(workspace.read("known_hosts"), before);
    EXPECT_FALSE(workspace.exists("known_hosts.backup.1"));
}

TEST(SSHKnownHostsStorage, ScansWithACheckedHostAndPortAsSeparateArguments)
{
    struct Case {
        QString host;
        int port;
        QStringList arguments; // empty: refused before anything runs
        std::optional<SSHKnownHostsError::Kind> error;
    };
    using Kind = SSHKnownHostsError::Kind;
    // "  server.example \n" is trimmed, and port 22 adds no -p. Other ports go as "-p <port>"
    // before the host, and every accepted run begins with "-T 5". Hosts that are blank, contain a
    // space, a control character or a non-breaking space, or begin with '-' are refused before the
    // scanner runs. Ports 0 and 65536 are refused as well.
    const Case cases[] = {
        { "  server.example \n", 22, { "-T", "5", "server.example" }, std::nullopt },
        { "192.0.2.1", 2222, { "-T", "5", "-p", "2222", "192.0.2.1" }, std::nullopt },
        { "[::1]", 65535, { "-T", "5", "-p", "65535", "[::1]" }, std::nullopt },
        { "   ", 22, {}, Kind::invalidHostToScan },
        { "two words", 22, {}, Kind::invalidHostToScan },
        { "-oProxyCommand=touch /tmp/x", 22, {}, Kind::invalidHostToScan },
        { "-v", 22, {}, Kind::invalidHostToScan },
        { "bad\x01host", 22, {}, Kind::invalidHostToScan },
        { "host\u00a0name", 22, {}, Kind::invalidHostToScan },
        { "server.example", 0, {}, Kind::invalidPortToScan },
        { "server.example", 65536, {}, Kind::invalidPortToScan },
    };
    for (const Case &c : cases) {
        const test::TempWorkspace workspace;
        const FakeKeyscan keyscan;
        keyscan.prints(line("server.example") + "\n");
        SSHKnownHostsStorage storage(std::make_shared<FileSystem>(), keyscan.path());
        const auto error = knownHostsErrorOf([&] { awaitTask(storage.scanHost(c.host, c.port)); });
        EXPECT_EQ(error, c.error) << c.host.toStdString();
        // A refused scan must not start the script, so its expected argument list is empty only
        // when "arguments" was never written.
        EXPECT_EQ(keyscan.ran() ? keyscan.arguments() : QStringList(), c.arguments) << c.host.toStdString();
    }
    EXPECT_EQ(SSHKnownHostsError::invalidHostToScan().description(), "Enter a valid hostname or IP address to scan.");
}

TEST(SSHKnownHostsStorage, AScanWithoutKeysReportsWhatSshKeyscanSaid)
{
    const test::TempWorkspace workspace;
    const FakeKeyscan keyscan;
    SSHKnownHostsStorage storage(std::make_shared<FileSystem>(), keyscan.path());
    const auto scanError = [&] {
        return errorOf<SSHKnownHostsError>([&] { awaitTask(storage.scanHost("h", 22)); });
    };

    // The "#" banner and the blank lines are not keys. The error is the scanner's stderr with the
    // surrounding blank lines and spaces removed; each call to scanError runs a fresh scan.
    keyscan.prints("# h:22 SSH-2.0-OpenSSH_9.2\n\n  \n", "\n  h: Connection refused  \n");
    ASSERT_TRUE(scanError());
    EXPECT_EQ(scanError()->description(), "h: Connection refused");
    keyscan.prints("# h:22 SSH-2.0-OpenSSH_9.2\n");
    // With no stderr the error falls back to a fixed message.
    EXPECT_EQ(scanError()->description(), "No SSH host keys were returned by ssh-keyscan.");
    // A line that is no known_hosts entry has no fingerprint to show, so it is no key.
    keyscan.prints("h ssh-ed25519 not*base64\nh ssh-ed25519\n");
    EXPECT_EQ(scanError()->description(), "No SSH host keys were returned by ssh-keyscan.");
}

TEST(SSHKnownHostsStorage, AScanShowsEachKeyAndWritesNothing)
{
    const test::TempWorkspace workspace;
    const FakeKeyscan keyscan;
    SSHKnownHostsStorage storage(std::make_shared<FileSystem>(), keyscan.path());
    const QByteArray rsa = "[h]:2222 ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAAgQC7";
    // The ed25519 line has leading spaces and a trailing " \r", yet comes back equal to
    // line("[h]:2222"), so each output line is trimmed before it is parsed; the banner is dropped.
    keyscan.prints("# h:2222 SSH-2.0-OpenSSH_9.2\n  " + line("[h]:2222") + " \r\n" + rsa + "\n");

    const QList<SSHScannedHostKey> keys = awaitTask(storage.scanHost("h", 2222));

    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], (SSHScannedHostKey { line("[h]:2222"), "ED25519",
                                            "SHA256:fh8iHbM+rQHFkYyaparpxCCiu+TOmsMhmetfTupReXU" }));
    EXPECT_EQ(keys[1].line, rsa);
    EXPECT_EQ(keys[1].displayKeyType, "RSA");
    EXPECT_FALSE(workspace.exists("known_hosts"));
}

TEST(SSHKnownHostsStorage, AnAdditionAppendsOnlyTheGivenKeysTheFileLacksAfterABackup)
{
    const test::TempWorkspace workspace;
    SSHKnownHostsStorage storage;
    // The stored line is padded with spaces and has a comment above it, and the key h still counts
    // as present, so the comparison ignores that padding.
    const QByteArray before = "# mine\n  " + line("h") + "  \n";
    workspace.write("known_hosts", before);

    // Nothing new was appended, so no backup is made either.
    EXPECT_TRUE(awaitTask(storage.addHostKeys({ scanned(line("h")) }, workspace.path(), 2)).isEmpty());
    EXPECT_EQ(workspace.read("known_hosts"), before);
    EXPECT_FALSE(workspace.exists("known_hosts.backup.1"));

    // A key given twice is appended twice: the new lines are compared with the file only.
    const QList<SSHScannedHostKey> given = { scanned(line("h")), scanned(line("h", otherKey)),
                                             scanned(line("h", otherKey)) };
    // The result lists only the appended keys, given.mid(1). The same new key given twice is
    // appended twice, because the given keys are not compared with each other.
    EXPECT_EQ(awaitTask(storage.addHostKeys(given, workspace.path(), 2)), given.mid(1));
    EXPECT_EQ(workspace.read("known_hosts"), before + line("h", otherKey) + "\n" + line("h", otherKey) + "\n");
    // The backup is made by this second call and holds the file as it was before it.
    EXPECT_EQ(workspace.read("known_hosts.backup.1"), before);
}

TEST(SSHKnownHostsStorage, AppendedKeysFollowTheFilesLastLine)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> before;
        QByteArray after;
    };
    const QByteArray a = line("a"), n = line("new");
    // An appended line takes the ending of the file's last line, LF or CR. A file without a final
    // break first gets an LF. No file or an empty file gives LF. From a\r\n the result is a\r\n,
    // an empty CR LF line, then new\r\n.
    const Case cases[] = {
        { "no file", std::nullopt, n + "\n" },
        { "empty", QByteArray(), n + "\n" },
        { "no final break", a, a + "\n" + n + "\n" },
        { "LF", a + "\n", a + "\n" + n + "\n" },
        { "CR", a + "\r", a + "\r" + n + "\r" },
        { "CR LF leaves a blank line", a + "\r\n", a + "\r\n\r\n" + n + "\r\n" },
    };
    for (const Case &c : cases) {
        const test::TempWorkspace workspace;
        if (c.before)
            workspace.write("known_hosts", *c.before);
        SSHKnownHostsStorage storage;
        EXPECT_EQ(awaitTask(storage.addHostKeys({ scanned(n) }, workspace.path(), 1)).size(), 1) << c.name;
        EXPECT_EQ(workspace.read("known_hosts"), c.after) << c.name;
        // A backup exists exactly when a file existed before, even an empty one.
        EXPECT_EQ(workspace.exists("known_hosts.backup.1"), c.before.has_value()) << c.name;
    }
}

TEST(SSHKnownHostsStorage, AHangingScanIsStoppedAndReported)
{
    const test::TempWorkspace workspace;
    const FakeKeyscan keyscan;
    keyscan.hangs();
    // The script sleeps 600 seconds, so the scan can only end because the storage stops it.
    SSHKnownHostsStorage storage(std::make_shared<FileSystem>(), keyscan.path(), { 300ms, 300ms });
    const auto error = errorOf<SSHKnownHostsError>(
        [&] { awaitTask(storage.scanHost("h", 22)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SSHKnownHostsError::Kind::keyscanFailed);
    // The message gives the 300ms limit in seconds, as "0.3".
    EXPECT_EQ(error->description(), "ssh-keyscan did not finish within 0.3 seconds.");
}

TEST(SSHKnownHostsStorage, AMissingScannerIsASystemError)
{
    const test::TempWorkspace workspace;
    // The path names no file, so starting the scanner fails; this surfaces as FileSystemError
    // rather than an SSHKnownHostsError.
    SSHKnownHostsStorage storage(std::make_shared<FileSystem>(), workspace.filePath("no-ssh-keyscan"));
    EXPECT_THROW(awaitTask(storage.scanHost("h", 22)), FileSystemError);
}

TEST(SSHKnownHostsStorage, ConcurrentDeletesAndAdditionsKeepEveryChange)
{
    const test::TempWorkspace workspace;
    QByteArray before;
    for (int i = 0; i < 12; ++i)
        before += line("old" + QByteArray::number(i)) + "\n";
    workspace.write("known_hosts", before);
    SSHKnownHostsStorage storage;

    std::vector<QCoro::Task<void>> deletes;
    // The ten deletes (old0 to old9) and the addition are all created before any of them is
    // awaited. The expected file, old10 and old11 followed by the scanned line, shows that no
    // change overwrote another.
    for (const SSHKnownHostEntry &entry : SSHKnownHostsStorage::parse(before).mid(0, 10))
        deletes.push_back(storage.deleteEntry(entry, workspace.path(), 0));
    QCoro::Task<QList<SSHScannedHostKey>> addition =
        storage.addHostKeys({ scanned(line("scanned")) }, workspace.path(), 0);
    for (QCoro::Task<void> &task : deletes)
        awaitTask(std::move(task));
    awaitTask(std::move(addition));

    EXPECT_EQ(workspace.read("known_hosts"), line("old10") + "\n" + line("old11") + "\n" + line("scanned") + "\n");
}

TEST(SSHKnownHostsStorage, CreatingMakesAnEmptyFileOnlyWhereNoneExists)
{
    const test::TempWorkspace workspace;
    SSHKnownHostsStorage storage;
    awaitTask(storage.createEmptyKnownHosts(workspace.path()));
    EXPECT_EQ(workspace.read("known_hosts"), "");
    // A newly created file gets mode 0644.
    EXPECT_EQ(workspace.mode("known_hosts"), 0644u);

    workspace.write("known_hosts", line("a") + "\n", 0600);
    awaitTask(storage.createEmptyKnownHosts(workspace.path()));
    // An existing file keeps both its content and its 0600 mode.
    EXPECT_EQ(workspace.read("known_hosts"), line("a") + "\n");
    EXPECT_EQ(workspace.mode("known_hosts"), 0600u);

    // A folder that does not exist raises FileSystemError; the folder is not created.
    EXPECT_THROW(awaitTask(storage.createEmptyKnownHosts(workspace.filePath("missing"))), FileSystemError);
}
