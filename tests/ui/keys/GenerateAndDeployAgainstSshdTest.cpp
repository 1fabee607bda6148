/*
 * Runs the generate and deploy sheets against a private sshd from SshdHarness, using the real
 * model, key store and remote actuator; the test is skipped when the harness reports it cannot
 * run. SetUp points the model's SSH directory at a workspace of its own through a settings file.
 * It also gives the client its own home and takes PATH from the harness. NoTerminal makes each
 * terminal launch throw, so only in-program paths work. The test generates a key through the
 * sidebar's sheet and deploys it twice through the detail pane's deploy sheet. It then reads
 * authorized_keys and the workspace config to see the key and its Host block once each.
 */
#include "AppModel.h"
#include "AppModelDependencies.h"
#include "AppPreferences.h"
#include "SettingsStore.h"
#include "common/FileSystem.h"
#include "config/SSHConfigParser.h"
#include "keys/DeployKeyFromKeysTabView.h"
#include "keys/GenerateSSHKeyView.h"
#include "keys/SSHKeyActionsView.h"
#include "keys/SSHKeyDetailView.h"
#include "keys/SSHKeyStore.h"
#include "keys/SSHKeysSidebar.h"
#include "kit/controls/AppButton.h"
#include "kit/forms/AppFormTextField.h"
#include "remote/SSHHostRemoteActuator.h"

#include "ScopedEnvironment.h"
#include "SheetTesting.h"
#include "SshdHarness.h"
#include "TempWorkspace.h"
#include "WidgetHarness.h"

#include <QDir>
#include <QFile>
#include <QLabel>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Starts no terminal: these runs stay inside the program.
class NoTerminal final : public TerminalLaunchHandling {
public:
    // The co_return is never reached; it makes the body a coroutine so it can return
    // QCoro::Task<void>.
    QCoro::Task<void> openCommandScript(QString) override
    {
        throw SSHHostRemoteActionError::terminalLaunchFailed();
        co_return;
    }
};

// A missing or unreadable file reads as an empty string, so checks on it fail rather than throw.
QString contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The real model over a workspace of the test's own, with a client home of its own, the sshd
// harness's client and no agent, beside a private sshd.
class GenerateAndDeployAgainstSshd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a usable sshd the test is skipped before anything is started.
        if (const std::optional<QString> reason = test::SshdHarness::unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        sshd = std::make_unique<test::SshdHarness>();
        ASSERT_TRUE(sshd->isRunning());
        // The client home gets its own .ssh folder under the HOME this fixture sets.
        QDir(clientHome.path()).mkdir(".ssh");
        // Before the actuator takes the environment over.
        clientPath.emplace("PATH", sshd->clientSearchPath());

        // Settings live in a workspace apart from the SSH directory, so the config file the test
        // parses holds only what the sheets wrote.
        auto settings = std::make_shared<JsonSettingsStore>(state.filePath("settings.json"));
        settings->setValue("sshDirectoryPath", workspace.path());
        auto preferences = std::make_shared<AppPreferences>(settings);
        AppModelDependencies dependencies = AppModelDependencies::live(
            SSHKeyStore(std::make_shared<const FileSystem>(), preferences->sshKeygenPath()), preferences);
        dependencies.remoteActuator = std::make_shared<SSHHostRemoteActuator>(terminal);
        // The model starts with no keys and no config entries.
        model = std::make_unique<AppModel>(QList<SSHKeyItem> {}, QList<SSHConfigEntry> {}, std::nullopt,
                                           std::move(dependencies));
    }

    // The widgets were built over the model, so they go here, before the members, the model among
    // them, are destroyed. Deleting null does nothing.
    void TearDown() override
    {
        delete sidebar;
        delete pane;
    }

    // Deploys the selected key with the deploy sheet, saving the server as "loopback".
    void deployWithTheSheet()
    {
        // Waits up to 90 seconds for either outcome: the sheet closing means success, and a
        // visible error line means failure. The second assertion streams the error text only when
        // it fails, that is, when the sheet still exists.
        harness.click(pane->actionsView()->button("deployPublicKey"));
        auto *sheet = qobject_cast<DeployKeyFromKeysTabView *>(pane->activeSheetDialog());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(activate(sheet));
        const QPointer<DeployKeyFromKeysTabView> guard = sheet;
        typeInto(harness, sheet->targetField(), sshd->userName() + "@127.0.0.1", true);
        typeInto(harness, sheet->portField(), QString::number(sshd->port()), true);
        typeInto(harness, sheet->passwordField(), sshd->password(), true);
        typeInto(harness, sheet->hostAliasField(), "loopback", true);
        harness.click(sheet->defaultButton());
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return guard.isNull() || sheet->errorLine()->isVisible(); }, 90s));
        ASSERT_TRUE(guard.isNull()) << sheet->errorLine()->text().toStdString();
    }

    test::TempWorkspace workspace;
    test::TempWorkspace state;
    test::TempWorkspace clientHome;
    // Declared after the workspaces, so the environment is restored before those folders are
    // removed.
    test::ScopedEnvironmentVariable home { "HOME", QFile::encodeName(clientHome.path()) };
    test::ScopedEnvironmentVariable noAgent { "SSH_AUTH_SOCK", std::nullopt };
    std::unique_ptr<test::SshdHarness> sshd;
    // Optional because the search path is known only once sshd runs in SetUp.
    std::optional<test::ScopedEnvironmentVariable> clientPath;
    NoTerminal terminal;
    std::unique_ptr<AppModel> model;
    WidgetHarness harness;
    SSHKeysSidebar *sidebar = nullptr;
    SSHKeyDetailView *pane = nullptr;
};

} // namespace

TEST_F(GenerateAndDeployAgainstSshd, AKeyGeneratedWithTheSheetIsDeployedWithTheSheetAndItsServerSavedOnce)
{
    sidebar = new SSHKeysSidebar(*model);
    sidebar->setFixedSize(300, 600);
    harness.show(sidebar);
    harness.click(sidebar->generateButton());
    auto *generate = qobject_cast<GenerateSSHKeyView *>(sidebar->activeSheetDialog());
    ASSERT_NE(generate, nullptr);
    ASSERT_TRUE(activate(generate));
    const QPointer<GenerateSSHKeyView> generateGuard = generate;
    typeInto(harness, generate->fileNameField(), "loop_key", true);
    typeInto(harness, generate->commentField(), "me@loopback", true);
    // Generate enables only after the check of the typed name answers.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return generate->defaultButton()->isEnabled(); }));
    harness.click(generate->defaultButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return generateGuard.isNull(); }, 60s));
    // The default ED25519 type and the typed comment show up in the written public key.
    const QString publicKey = contentsOf(workspace.filePath("loop_key.pub")).trimmed();
    ASSERT_TRUE(publicKey.startsWith("ssh-ed25519 ")) << publicKey.toStdString();
    EXPECT_TRUE(publicKey.endsWith(" me@loopback"));
    ASSERT_TRUE(model->selectedKey());
    EXPECT_EQ(model->selectedKey()->name, "loop_key");
    // The sidebar goes before the pane is shown, so only one view is on screen.
    delete sidebar;
    sidebar = nullptr;

    pane = new SSHKeyDetailView(*model);
    pane->setFixedSize(900, 760);
    harness.show(pane);
    const QString target = sshd->userName() + "@127.0.0.1";
    deployWithTheSheet();
    EXPECT_TRUE(contentsOf(sshd->userHome() + "/.ssh/authorized_keys").contains(publicKey));
    ASSERT_TRUE(model->notification());
    EXPECT_EQ(model->notification()->message, "Deployed loop_key.pub to " + target);

    // Parses the workspace config afresh on each call and keeps only the blocks for Host loopback.
    const auto loopbackBlocks = [&] {
        QList<SSHConfigEntry> blocks;
        const QString path = workspace.filePath("config");
        for (const SSHConfigEntry &entry : SSHConfigParser::parseDocument(contentsOf(path), path).entries()) {
            if (entry.host() == "loopback")
                blocks.append(entry);
        }
        return blocks;
    };
    const QList<SSHConfigEntry> blocks = loopbackBlocks();
    ASSERT_EQ(blocks.size(), 1);
    QStringList lines;
    for (const auto &field : blocks.first().fields())
        lines.append(field.name + " " + field.value);
    // The saved block names the server by its address, user and port, and it pins the new private
    // key.
    EXPECT_EQ(lines, QStringList({ "Host loopback", "HostName 127.0.0.1", "User " + sshd->userName(),
                                   "Port " + QString::number(sshd->port()),
                                   "IdentityFile " + workspace.filePath("loop_key"), "IdentitiesOnly yes" }));

    // Deployed again: the key is installed already and the block is not added twice.
    deployWithTheSheet();
    EXPECT_EQ(loopbackBlocks().size(), 1);
    // The key still appears exactly once in authorized_keys.
    EXPECT_EQ(contentsOf(sshd->userHome() + "/.ssh/authorized_keys").count(publicKey), 1);
}
