#include "config/SSHConfigParser.h"
#include "remote/SSHHostReachabilityChecker.h"
#include "remote/SSHHostReachabilityResolver.h"
#include "remote/SSHHostRemoteActionError.h"
#include "remote/SSHHostRemoteActuator.h"

#include "AwaitTask.h"
#include "ErrorOf.h"
#include "QtPrinters.h"
#include "ScopedEnvironment.h"
#include "SshdHarness.h"
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;
using test::TempWorkspace;

namespace {

class NoTerminal final : public TerminalLaunchHandling {
public:
    bool openCommandScript(const QString &) override { return false; }
};

// A workspace whose config reaches the harness's sshd as "target" and keeps host keys in the
// workspace; ssh-copy-id's scratch folder goes to a home of the test's own. Nothing touches the
// real ~/.ssh.
class SSHHostRemoteActuatorAgainstSshd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> reason = test::SshdHarness::unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        sshd = std::make_unique<test::SshdHarness>();
        ASSERT_TRUE(sshd->isRunning());
        configText = QStringLiteral("Host target\n"
                                    "  HostName 127.0.0.1\n"
                                    "  Port %1\n"
                                    "  User %2\n"
                                    "  UserKnownHostsFile %3/known_hosts\n"
                                    "  GlobalKnownHostsFile /dev/null\n"
                                    "  IdentitiesOnly yes\n")
                         .arg(QString::number(sshd->port()), sshd->userName(), workspace.path());
        workspace.write("config", configText.toUtf8(), 0600);
        QDir(clientHome.path()).mkdir(".ssh");
        publicKey = workspace.makeKey("id_ed25519") + ".pub";
    }

    [[nodiscard]] QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", clientHome.path());
        // Keys of the runner's own agent stay out of it: only the password may log in.
        environment.remove("SSH_AUTH_SOCK");
        return environment;
    }

    [[nodiscard]] QByteArray authorizedKeys() const
    {
        QFile file(sshd->userHome() + "/.ssh/authorized_keys");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    [[nodiscard]] SSHConfigEntry targetEntry() const
    {
        return SSHConfigParser::parseDocument(configText, workspace.path() + "/config").entries().value(0);
    }

    TempWorkspace runtime;
    test::ScopedEnvironmentVariable runtimeFolder { "XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()) };
    TempWorkspace workspace;
    TempWorkspace clientHome;
    std::unique_ptr<test::SshdHarness> sshd;
    QString configText;
    QString publicKey;
    NoTerminal terminal;
};

} // namespace

TEST_F(SSHHostRemoteActuatorAgainstSshd, TheRightPasswordInstallsTheKey)
{
    const SSHHostRemoteActuator actuator(terminal, {}, clientEnvironment());
    test::awaitTask(actuator.deployPublicKey(targetEntry(), publicKey, sshd->password(), workspace.path()));

    const QByteArray keyLine = workspace.read("id_ed25519.pub").trimmed();
    EXPECT_TRUE(authorizedKeys().contains(keyLine)) << authorizedKeys().toStdString();
    EXPECT_TRUE(workspace.read("known_hosts").startsWith("[127.0.0.1]:" + QByteArray::number(sshd->port()) + " "));
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
}

TEST_F(SSHHostRemoteActuatorAgainstSshd, AWrongOrMissingPasswordFailsWithSSHCopyIDsText)
{
    const SSHHostRemoteActuator actuator(terminal, {}, clientEnvironment());
    for (const QString &password : { sshd->password() + "x", QString() }) {
        const auto error = test::errorOf<SSHHostRemoteActionError>(
            [&] { test::awaitTask(actuator.deployPublicKey(targetEntry(), publicKey, password, workspace.path())); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), SSHHostRemoteActionError::Kind::deployFailed);
        EXPECT_TRUE(error->description().contains("Permission denied")) << error->description().toStdString();
        EXPECT_FALSE(!password.isEmpty() && error->description().contains(password));
        EXPECT_TRUE(authorizedKeys().isEmpty());
        EXPECT_TRUE(QDir(runtime.path()).isEmpty());
    }
}

TEST_F(SSHHostRemoteActuatorAgainstSshd, TheConfiguredHostIsReachable)
{
    const SSHHostReachabilityResolution resolution = SSHHostReachabilityResolver::resolveTarget(targetEntry());
    ASSERT_EQ(resolution.kind(), SSHHostReachabilityResolution::Kind::target);
    SSHHostReachabilityChecker checker;
    EXPECT_EQ(test::awaitTask(checker.check(*resolution.checkTarget(), 60s)).kind(),
              SSHHostReachabilityCheckResult::Kind::reachable);
}
