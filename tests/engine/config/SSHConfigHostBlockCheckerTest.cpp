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

using namespace velmora;
using test::awaitTask;
using test::errorOf;

namespace {

constexpr auto twoSpaces = SSHConfigHostPropertyIndentation::twoSpaces;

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

    [[nodiscard]] QStringList leftInRuntimeFolder() const
    {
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
        workspace.write("config", original, 0600);
        const SSHConfigEntry web = awaitTask(storage.loadEntries(workspace.path())).first();
        const SSHConfigHostSaveRequest changed = request("web", { { "HostName", "192.0.2.1" }, { c.property, c.value } });

        for (const SSHConfigMutation &mutation : { SSHConfigMutation(SSHConfigMutation::Update { web, changed }),
                                                   SSHConfigMutation(SSHConfigMutation::Add { changed }) }) {
            const auto error = errorOf<SSHConfigCheckError>(
                [&] { awaitTask(storage.apply(mutation, workspace.path(), twoSpaces, 2)); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), SSHConfigCheckError::Kind::refusedBySSH);
            EXPECT_EQ(error->description(), c.reason);
        }
        EXPECT_EQ(workspace.read("config"), original);
        EXPECT_FALSE(workspace.exists("config.backup.1"));
        EXPECT_TRUE(sshReads(workspace.filePath("config"), "db"));
    }
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}

TEST_F(SSHConfigHostBlockCheckerTest, WhatSshAcceptsIsWrittenAndNothingInTheBlockRuns)
{
    const QString marker = workspace.filePath("ran");
    workspace.write("included", ("Match exec \"touch " + marker + "\"\n  Port 99999\n").toUtf8());
    struct Case {
        QByteArray top;
        QList<QPair<QString, QString>> properties;
    };
    const Case cases[] = {
        { "", { { "ProxyCommand", "touch " + marker }, { "Port", "2222 # office" } } },
        { "", { { "PermitLocalCommand", "yes" }, { "LocalCommand", "touch " + marker } } },
        { "", { { "KnownHostsCommand", "/usr/bin/touch " + marker } } },
        // The keywords the file's top tells ssh to ignore pass; Include is not followed.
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
        if (c.properties.first().first != "Include")
            EXPECT_TRUE(sshReads(workspace.filePath("config"), "web"));
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST_F(SSHConfigHostBlockCheckerTest, AValueSshOnlyChecksForAMatchingHostIsCheckedForEveryKindOfPattern)
{
    // ssh expands HostName only for a host the block applies to; an unknown "%z" then stops it.
    const SSHConfigHostBlockChecker checker;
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
        const auto error = errorOf<SSHConfigCheckError>([&] { checker.check(block, {}); });
        EXPECT_EQ(error.has_value(), refused);
    }
}

TEST_F(SSHConfigHostBlockCheckerTest, ACheckThatDoesNotFinishRefusesAndOneWithoutSshPasses)
{
    const QString slowSSH = workspace.write("slow-ssh", "#!/bin/sh\nexec sleep 30\n", 0755);
    const auto error = errorOf<SSHConfigCheckError>([&] {
        SSHConfigHostBlockChecker(slowSSH, std::chrono::milliseconds(200)).check("Host web\n  Port 22\n", {});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SSHConfigCheckError::Kind::unfinished);
    EXPECT_EQ(error->description(), "ssh did not finish checking the Host block within 0.2 seconds; nothing was written.");

    EXPECT_NO_THROW(SSHConfigHostBlockChecker(workspace.filePath("no-ssh")).check("Host web\n  Port 99999\n", {}));
    EXPECT_TRUE(leftInRuntimeFolder().isEmpty()) << leftInRuntimeFolder().join(", ").toStdString();
}
