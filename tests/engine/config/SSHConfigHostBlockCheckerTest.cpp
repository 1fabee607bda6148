/*
 * Tests that SSHConfigStorage checks each Host block edit with the real ssh client, through
 * SSHConfigHostBlockChecker, before writing. When ssh refuses, the file is left as it was, no
 * backup appears, and SSHConfigCheckError carries ssh's reason. What ssh accepts is written, and
 * no command the file names is run. Several tests end by asserting that the runtime folder the
 * fixture sets up is empty, so every check must remove its temporary copies. sshReads runs ssh on
 * a file to confirm the checker's verdict agrees with the client's.
 */
#include "AwaitTask.h"
#include "ErrorOf.h"
#include "ScopedEnvironment.h"
#include "TempWorkspace.h"
#include "config/SSHConfigHostBlockChecker.h"
#include "config/SSHConfigStorage.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <unistd.h>

using namespace velmora;
using test::awaitTask;
using test::errorOf;

namespace {

constexpr auto twoSpaces = SSHConfigHostPropertyIndentation::twoSpaces;

// Each property gets a fresh UUID; the pairs keep their given order.
SSHConfigHostSaveRequest request(const QString &host, const QList<QPair<QString, QString>> &properties)
{
    SSHConfigHostSaveRequest made { host, {} };
    for (const auto &[name, value] : properties)
        made.properties.append({ QUuid::createUuid(), name, value });
    return made;
}

class SSHConfigHostBlockCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(QStringLiteral("/usr/bin/ssh")).isExecutable())
            GTEST_SKIP() << "the OpenSSH client is not installed";
    }

    // Whether the real client reads the file, as it would for every host it is asked about.
    [[nodiscard]] bool sshReads(const QString &config, const QString &host) const
    {
        return test::runTool("ssh", { "-G", "-T", "-o", "CanonicalizeHostname=no", "-F", config, "--", host })
                   .exitCode
            == 0;
    }

    // Entries are reloaded from disk on each call, so this sees the file as it is now. The search
    // runs from the end, so the last block with that name is picked.
    [[nodiscard]] SSHConfigEntry lastEntryNamed(const QString &host)
    {
        const QList<SSHConfigEntry> entries = awaitTask(storage.loadEntries(workspace.path()));
        const auto found = std::find_if(entries.rbegin(), entries.rend(),
                                        [&](const SSHConfigEntry &entry) { return entry.host() == host; });
        EXPECT_NE(found, entries.rend()) << host.toStdString();
        return found != entries.rend() ? *found : SSHConfigEntry {};
    }

    // The Host editor's save of the last block named "web" with these lines.
    void saveWeb(const QList<QPair<QString, QString>> &properties)
    {
        awaitTask(storage.apply(SSHConfigMutation::Update { lastEntryNamed("web"), request("web", properties) },
                                workspace.path(), twoSpaces, 0));
    }

    [[nodiscard]] QStringList leftInRuntimeFolder() const
    {
        // Hidden entries are listed too, so a leftover dot-file also counts.
        return QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    test::TempWorkspace workspace;
    test::TempWorkspace runtime;
    test::ScopedEnvironmentVariable runtimeFolder { "XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()) };
    SSHConfigStorage storage;
};

} // namespace

TEST_F(SSHConfigHostBlockCheckerTest, ABlockSshRefusesIsNotWrittenWithSshsReason)
{
    const QByteArray original = "# mine\nHost web\n  HostName 192.0.2.1\n\nHost db\n  Port 2222\n";
    struct Case {
        QString property;
        QString value;
        QString reason;
    };
    // For a line in the saved block, the reason is ssh's message alone, with no file or line
    // prefix.
    const Case cases[] = {
        { "Port", "99999", "Bad port '99999'." },
        { "Port", "abc", "Bad port 'abc'." },
        { "User", "alice extra", "keyword user extra arguments at end of line" },
        { "HostName", "\"unclosed", "invalid quotes" },
        { "UseKeychain", "yes", "Bad configuration option: usekeychain" },
        { "StrictHostKeyChecking", "maybe", "unsupported option \"maybe\"." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property.toStdString() + " " + c.value.toStdString());
        // The file is rewritten at 0600 for each case, since ssh refuses a config others can
        // write.
        workspace.write("config", original, 0600);
        const SSHConfigEntry web = awaitTask(storage.loadEntries(workspace.path())).first();
        const SSHConfigHostSaveRequest changed = request("web", { { "HostName", "192.0.2.1" }, { c.property, c.value } });

        // The same lines must be refused both as an edit of web and as a new block.
        for (const SSHConfigMutation &mutation : { SSHConfigMutation(SSHConfigMutation::Update { web, changed }),
                                                   SSHConfigMutation(SSHConfigMutation::Add { changed }) }) {
            const auto error = errorOf<SSHConfigCheckError>(
                [&] { awaitTask(storage.apply(mutation, workspace.path(), twoSpaces, 2)); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), SSHConfigCheckError::Kind::refusedBySSH);
            EXPECT_EQ(error->description(), c.reason);
        }
        // After both refusals the file is unchanged, no backup exists, and ssh still reads it for
        // db.
        EXPECT_EQ(workspace.read("config"), original);
        EXPECT_FALSE(workspace.exists("config.backup.1"));
        EXPECT_TRUE(sshReads(workspace.filePath("config"), "db"));
    }
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHConfigHostBlockCheckerTest, WhatSshAcceptsIsWrittenAndNothingInTheBlockRuns)
{
    const QString marker = workspace.filePath("ran");
    workspace.write("included", ("Match exec \"touch " + marker + "\"\n  Port 2222\n").toUtf8());
    struct Case {
        QByteArray top;
        QList<QPair<QString, QString>> properties;
    };
    // Each case names a command or an Include whose Match exec would touch the marker. The marker
    // check below shows that saving ran none of them. "2222 # office" shows a trailing comment is
    // accepted.
    const Case cases[] = {
        { "", { { "ProxyCommand", "touch " + marker }, { "Port", "2222 # office" } } },
        { "", { { "PermitLocalCommand", "yes" }, { "LocalCommand", "touch " + marker } } },
        { "", { { "KnownHostsCommand", "/usr/bin/touch " + marker } } },
        // The keywords the file's top tells ssh to ignore pass; an included file is read, its Match exec not run.
        { "IgnoreUnknown UseKeychain,AddKeysToAgent\n", { { "UseKeychain", "yes" } } },
        { "", { { "Include", workspace.filePath("included") } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.properties.first().first.toStdString());
        workspace.write("config", c.top + "Host web\n  User alice\n", 0600);
        const SSHConfigEntry web = awaitTask(storage.loadEntries(workspace.path())).first();

        awaitTask(storage.apply(SSHConfigMutation::Update { web, request("web", c.properties) }, workspace.path(),
                                twoSpaces, 0));
        EXPECT_TRUE(workspace.read("config").contains(c.properties.first().first.toUtf8()));
        // sshReads is skipped for the Include case because running ssh on the saved file would
        // execute the included Match exec and create the marker itself.
        if (c.properties.first().first != "Include")
            EXPECT_TRUE(sshReads(workspace.filePath("config"), "web"));
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST_F(SSHConfigHostBlockCheckerTest, AValueSshOnlyChecksForAMatchingHostIsCheckedForEveryKindOfPattern)
{
    // ssh expands HostName only for a host the block applies to; an unknown "%z" then stops it.
    const SSHConfigHostBlockChecker checker;
    // Each case but the last needs a host name the patterns accept, despite negations such as
    // !db-aa or !a.example.com. Only then does ssh apply the block and reject %z. "-odd web" has a
    // pattern starting with '-'.
    const std::pair<QString, bool> cases[] = {
        { "web", true },
        { "Web.Example.COM", true },
        { "*.example.com", true },
        { "db-?? !db-aa", true },
        { "*.example.com !a.example.com !x.example.com", true },
        { "-odd web", true },
        // A block no host can match is only read, never applied.
        { "!web", false },
    };
    for (const auto &[patterns, refused] : cases) {
        SCOPED_TRACE(patterns.toStdString());
        const QString block = "Host " + patterns + "\n  HostName %z\n";
        const auto error =
            errorOf<SSHConfigCheckError>([&] { checker.check(block.toUtf8(), { block, 1, 2, 0, "~/.ssh/config" }); });
        EXPECT_EQ(error.has_value(), refused);
    }
}

TEST_F(SSHConfigHostBlockCheckerTest, ACheckThatDoesNotFinishRefusesAndOneWithoutSshPasses)
{
    const QString slowSSH = workspace.write("slow-ssh", "#!/bin/sh\nexec sleep 30\n", 0755);
    const auto error = errorOf<SSHConfigCheckError>([&] {
        SSHConfigHostBlockChecker(slowSSH, std::chrono::milliseconds(200))
            .check("Host web\n  Port 22\n", { "Host web\n  Port 22\n", 1, 2, 0, "~/.ssh/config" });
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SSHConfigCheckError::Kind::unfinished);
    // The limit appears in seconds in the message: 200 ms reads as 0.2.
    EXPECT_EQ(error->description(), "ssh did not finish checking the Host block within 0.2 seconds; nothing was written.");

    // With no ssh at the given path the check passes even a port ssh would refuse, and no
    // temporary copy is left behind.
    EXPECT_NO_THROW(SSHConfigHostBlockChecker(workspace.filePath("no-ssh"))
                        .check("Host web\n  Port 99999\n", { "Host web\n  Port 99999\n", 1, 2, 0, "~/.ssh/config" }));
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHConfigHostBlockCheckerTest, AnEditIsRefusedExactlyWhenSshRefusesTheWholeFileForTheBlocksName)
{
    // The user's edit adds a keyword this ssh does not know; whether that stops ssh depends on
    // what the file tells it to ignore, and where.
    QDir(workspace.path()).mkpath("home/.ssh");
    QDir(workspace.path()).mkpath("conf.d");
    const test::ScopedEnvironmentVariable home { "HOME", QFile::encodeName(workspace.filePath("home")) };
    workspace.write("ignore.conf", "IgnoreUnknown UseKeychain\n");
    workspace.write("home/.ssh/ignore.conf", "IgnoreUnknown UseKeychain\n");
    workspace.write("conf.d/b.conf", "IgnoreUnknown UseKeychain\n");
    workspace.write("conf.d/A.conf", "IgnoreUnknown AddKeysToAgent\n");
    const QByteArray include = "Include " + QFile::encodeName(workspace.filePath("ignore.conf")) + "\n";
    const QString refusal = "Bad configuration option: usekeychain";
    struct Case {
        const char *name;
        QByteArray before;
        QByteArray after;
        QString reason; // empty: accepted
    };
    // ssh keeps the first IgnoreUnknown it obtains for web, and only lines read before the
    // UseKeychain line count. So a following Host *, a non-matching block, or an earlier
    // IgnoreUnknown naming another keyword all lead to refusal. The relative Include resolves
    // against ~/.ssh, which is why home/.ssh/ignore.conf exists.
    const Case cases[] = {
        { "at the top", "IgnoreUnknown UseKeychain\n\n", "", "" },
        { "in a preceding Host *", "Host *\n  IgnoreUnknown UseKeychain\n\n", "", "" },
        { "in a preceding block that matches", "Host w* !db\n  IgnoreUnknown UseKeychain\n\n", "", "" },
        { "in a preceding block that does not match", "Host db\n  IgnoreUnknown UseKeychain\n\n", "", refusal },
        { "in a following Host *", "", "\nHost *\n  IgnoreUnknown UseKeychain\n", refusal },
        { "after another IgnoreUnknown", "IgnoreUnknown AddKeysToAgent\nHost *\n  IgnoreUnknown UseKeychain\n\n", "",
          refusal },
        { "in an included file", include + "\n", "", "" },
        { "in a file included by a block that matches", "Host web\n  " + include + "\n", "", "" },
        { "in a file included by a block that does not match", "Host db\n  " + include + "\n", "", refusal },
        { "in a file included by a relative path", "Include ignore.conf\n\n", "", "" },
        // Matches come in byte order, so the file that names another keyword is read first.
        { "in the second file a pattern includes",
          "Include " + QFile::encodeName(workspace.filePath("conf.d")) + "/*.conf\n\n", "", refusal },
        { "absent", "", "", refusal },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        workspace.write("config", c.before + "Host web\n  User alice\n" + c.after, 0600);
        // This is the file as the save would write it: the block with UseKeychain appended,
        // between the same surroundings.
        const QByteArray written = c.before + "Host web\n  User alice\n  UseKeychain yes\n" + c.after;
        workspace.write("expected", written, 0600);
        const auto error = errorOf<SSHConfigCheckError>([&] {
            saveWeb({ { "User", "alice" }, { "UseKeychain", "yes" } });
        });
        EXPECT_EQ(error ? error->description() : QString(), c.reason);
        // The checker must refuse exactly when ssh refuses the file as it would be written.
        EXPECT_EQ(!error, sshReads(workspace.filePath("expected"), "web"));
        if (!error)
            EXPECT_EQ(workspace.read("config"), written);
    }
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHConfigHostBlockCheckerTest, AMatchExecAnywhereIsTakenAsNotMatchingAndNeverRuns)
{
    const QString marker = workspace.filePath("ran");
    const QByteArray touch = "\"touch " + QFile::encodeName(marker) + "\"";
    // Were the Match line taken as matching, the keyword the edit adds would be ignored.
    const QByteArray matchSection = "Match exec " + touch + "\n  IgnoreUnknown UseKeychain\n";
    const QString included = workspace.write("exec.conf", matchSection);
    // The !exec form is refused as well, so the whole Match line counts as not matching rather
    // than only its exec test counting as false.
    const QByteArray tops[] = {
        matchSection + "\n",
        "Match !exec " + touch + "\n  IgnoreUnknown UseKeychain\n\n",
        "Match host web exec " + touch + "\n  IgnoreUnknown UseKeychain\n\n",
        "Include " + QFile::encodeName(included) + "\n\n",
        "Host web\n  Include " + QFile::encodeName(included) + "\n\n",
    };
    for (const QByteArray &top : tops) {
        SCOPED_TRACE(top.toStdString());
        workspace.write("config", top + "Host web\n  User alice\n", 0600);
        const auto error = errorOf<SSHConfigCheckError>([&] { saveWeb({ { "UseKeychain", "yes" } }); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), "Bad configuration option: usekeychain");
        // The Match lines themselves are no reason to refuse, and they are written as they were.
        saveWeb({ { "Port", "2222" } });
        // The Port edit is accepted and every Match line is kept verbatim.
        EXPECT_EQ(workspace.read("config"), top + "Host web\n  Port 2222\n");
        EXPECT_FALSE(QFile::exists(marker));
    }
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHConfigHostBlockCheckerTest, AnIncludedFileSshRefusesIsNamedByItsOwnPath)
{
    const QString included = workspace.filePath("included.conf");
    struct Case {
        const char *name;
        std::function<void()> make;
        QString reason; // empty: accepted
    };
    const Case cases[] = {
        { "a bad value", [&] { workspace.write("included.conf", "Port 2222\nPort 99999\n"); },
          included + " line 2: Bad port '99999'." },
        { "writable by anyone", [&] { workspace.write("included.conf", "Port 2222\n", 0666); },
          "Bad owner or permissions on " + included },
        { "including itself",
          [&] { workspace.write("included.conf", "Include " + QFile::encodeName(included) + "\n"); },
          "Too many recursive configuration includes" },
        { "a folder", [&] { QDir(workspace.path()).mkdir("included.conf"); }, "" },
        { "a link to nothing", [&] { QFile::link(workspace.filePath("gone"), included); }, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both a file and a folder from the previous case are cleared; removing whichever is
        // absent simply fails.
        QFile::remove(included);
        QDir(workspace.path()).rmdir("included.conf");
        c.make();
        const QByteArray top = "Include " + QFile::encodeName(included) + "\n\n";
        workspace.write("config", top + "Host web\n  User alice\n", 0600);
        workspace.write("expected", top + "Host web\n  Port 2222\n", 0600);

        const auto error = errorOf<SSHConfigCheckError>([&] { saveWeb({ { "Port", "2222" } }); });
        EXPECT_EQ(error ? error->description() : QString(), c.reason);
        EXPECT_EQ(!error, sshReads(workspace.filePath("expected"), "web"));
    }
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHConfigHostBlockCheckerTest, AnIncludedFilesOwnerAndModeAreJudgedAsSshJudgesThem)
{
    const QString included = workspace.filePath("included.conf");
    struct Case {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    std::vector<Case> cases;
    // World-writable modes such as 0646 and 0666 are refused by ssh. Whether 0664 passes depends
    // on the system's group membership, so the test only requires agreement with ssh.
    for (const mode_t mode : { 0644, 0600, 0664, 0646, 0666 })
        cases.push_back({ mode, ::getuid(), ::getgid() });
    // Only root can give a file away: ssh trusts root's files and the user's own, and lets a group
    // write one only when the owner is that group's one member.
    if (::geteuid() == 0) {
        cases.push_back({ 0644, 65534, ::getgid() });
        for (const char *name : { "staff", "nogroup", "users" }) {
            if (const group *other = ::getgrnam(name))
                cases.push_back({ 0664, ::getuid(), other->gr_gid });
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.mode, 8).toStdString() + " owned by " + std::to_string(c.owner) + ":"
                     + std::to_string(c.group));
        workspace.write("included.conf", "Port 2222\n", c.mode);
        ASSERT_EQ(::chown(QFile::encodeName(included).constData(), c.owner, c.group), 0);
        const QByteArray top = "Include " + QFile::encodeName(included) + "\n\n";
        workspace.write("config", top + "Host web\n  User alice\n", 0600);
        workspace.write("expected", top + "Host web\n  Port 2222\n", 0600);

        const auto error = errorOf<SSHConfigCheckError>([&] { saveWeb({ { "Port", "2222" } }); });
        EXPECT_EQ(!error, sshReads(workspace.filePath("expected"), "web"));
        if (error)
            EXPECT_EQ(error->description(), "Bad owner or permissions on " + included);
    }
}

TEST_F(SSHConfigHostBlockCheckerTest, DeletingABlockIsNotCheckedEvenInAFileSshRefuses)
{
    const QByteArray original = "Host mac\n  UseKeychain yes\n\nHost web\n  User alice\n";
    workspace.write("config", original, 0600);
    ASSERT_FALSE(sshReads(workspace.filePath("config"), "web"));

    const auto error = errorOf<SSHConfigCheckError>([&] { saveWeb({ { "Port", "2222" } }); });
    ASSERT_TRUE(error);
    // The edit is refused because of another block's line, which is named by its file, line and
    // Host.
    EXPECT_EQ(error->description(),
              workspace.filePath("config") + " line 2 (Host mac): Bad configuration option: usekeychain");
    EXPECT_EQ(workspace.read("config"), original);

    // Deleting the offending block is applied without a check, even though ssh refuses the file as
    // it is.
    awaitTask(storage.apply(SSHConfigMutation::Delete { lastEntryNamed("mac") }, workspace.path(), twoSpaces, 0));
    // The deleted block's trailing blank line goes with it.
    EXPECT_EQ(workspace.read("config"), "Host web\n  User alice\n");
}

TEST_F(SSHConfigHostBlockCheckerTest, ALineOutsideTheSavedBlockIsNamedByItsFileItsLineOnDiskAndItsHostBlock)
{
    // The config and the included file live under home, which the messages write "~".
    const test::ScopedEnvironmentVariable home { "HOME", QFile::encodeName(workspace.path()) };
    const QString usekeychain = "Bad configuration option: usekeychain";
    const QByteArray include = "Include " + QFile::encodeName(workspace.filePath("extra.conf")) + "\n\n";
    enum class Save { editWeb, addNew };
    struct Case {
        const char *name;
        QByteArray config;
        Save save;
        QList<QPair<QString, QString>> properties;
        QString reason;
        QList<bool> aboutBlock; // per complaint, in ssh's order
    };
    // The line number is the one in the file on disk, not in the file as it would be written. The
    // Host label is the pattern text, with a trailing comment and surrounding spaces trimmed.
    // Lines before any Host, or under a Match, carry no block name.
    const Case cases[] = {
        { "a bad line before the edited block", "Host alpha beta # old\n  UseKeychain yes\n\nHost web\n  User alice\n",
          Save::editWeb, { { "User", "alice" } }, "~/config line 2 (Host alpha beta): " + usekeychain, { false } },
        // The edit adds two rows: ssh reads the bad line as line 9 of the file as written.
        { "a bad line after an edited block that grows",
          "Host web\n  User alice\n\nHost  beta=gamma  \n  Port 22\n  UseKeychain yes\n", Save::editWeb,
          { { "User", "alice" }, { "HostName", "web.example" }, { "Port", "2222" } },
          "~/config line 6 (Host beta=gamma): " + usekeychain, { false } },
        // The block loses its row and keeps its comment: one line fewer.
        { "a bad line after an edited block that shrinks",
          "Host web\n  # office\n  User alice\n\nHost beta\n  UseKeychain yes\n", Save::editWeb, {},
          "~/config line 6 (Host beta): " + usekeychain, { false } },
        { "a bad line after an edited block in a CR LF file",
          "Host web\r\n  User alice\r\n\r\nHost beta\r\n  UseKeychain yes\r\n", Save::editWeb,
          { { "User", "alice" }, { "Port", "2222" } }, "~/config line 5 (Host beta): " + usekeychain, { false } },
        { "a bad line before any Host line", "UseKeychain yes\n\nHost web\n  User alice\n", Save::editWeb,
          { { "Port", "2222" } }, "~/config line 1: " + usekeychain, { false } },
        { "a bad line in a Match section",
          "Host web\n  User alice\n\nMatch host db\n  UseKeychain yes\n", Save::editWeb,
          { { "User", "alice" }, { "Port", "2222" } }, "~/config line 5: " + usekeychain, { false } },
        { "a bad line in an included file", include + "Host web\n  User alice\n", Save::editWeb,
          { { "Port", "2222" } }, "~/extra.conf line 4 (Host inc): " + usekeychain, { false } },
        { "a bad line before a new block", "Host alpha\n  UseKeychain yes\n", Save::addNew,
          { { "HostName", "new.example" } }, "~/config line 2 (Host alpha): " + usekeychain, { false } },
        { "a bad line after the edited block and a bad value in it",
          "Host web\n  User alice\n\nHost beta\n  UseKeychain yes\n", Save::editWeb,
          { { "User", "alice" }, { "Port", "99999" } },
          "Bad port '99999'.\n~/config line 5 (Host beta): " + usekeychain, { true, false } },
        { "a bad value in the edited block", "Host alpha\n  Port 22\n\nHost web\n  User alice\n", Save::editWeb,
          { { "User", "al\"ice" } }, "invalid quotes", { true } },
        { "a bad value in a new block", "Host alpha\n  Port 22\n", Save::addNew, { { "Port", "99999" } },
          "Bad port '99999'.", { true } },
    };
    workspace.write("extra.conf", "Port 2222\n\nHost inc\n  UseKeychain yes\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        workspace.write("config", c.config, 0600);
        const auto error = errorOf<SSHConfigCheckError>([&] {
            if (c.save == Save::editWeb)
                saveWeb(c.properties);
            else
                awaitTask(storage.apply(SSHConfigMutation::Add { request("new", c.properties) }, workspace.path(),
                                        twoSpaces, 2));
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description().toStdString(), c.reason.toStdString());
        QList<bool> aboutBlock;
        for (const SSHConfigCheckError::Complaint &complaint : error->complaints())
            aboutBlock.append(complaint.aboutBlock);
        EXPECT_EQ(aboutBlock, c.aboutBlock);
        // After every refusal the config is byte for byte what it was, and no backup file appears.
        EXPECT_EQ(workspace.read("config"), c.config);
        EXPECT_FALSE(workspace.exists("config.backup.1"));
    }
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}
