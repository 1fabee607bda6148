/*
 * Checks that renaming a freshly generated key moves both key files and rewrites the config entry
 * that named the old path. It builds an AppModel over a temporary SSH directory with the real key,
 * config, known_hosts and agent services. Only the desktop-facing actions are fakes, and they
 * share one call log. Keys are generated with the system ssh-keygen, so the test needs that binary
 * to be installed.
 */
#include "AppModel.h"
#include "AppPreferences.h"
#include "FakeServices.h"
#include "MemorySettingsStore.h"

#include "AwaitTask.h"
#include "QtPrinters.h"
#include "SshAgentHarness.h"
#include "TempWorkspace.h"
#include "common/FileSystem.h"
#include "config/SSHConfigStorage.h"
#include "keys/SSHAgentService.h"
#include "keys/SSHKeyStorage.h"
#include "known_hosts/SSHKnownHostsStorage.h"
#include "remote/SSHHostReachabilityChecker.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The keyring is a desktop piece; nothing is kept here.
class EmptyVault final : public PassphraseVault {
public:
    // Every passphrase lookup yields nothing and every store is dropped, so the agent service
    // never gets a saved passphrase from this vault.
    QCoro::Task<std::optional<QString>> findPassphrase(QString) override { co_return std::nullopt; }
    QCoro::Task<void> storePassphrase(QString, QString) override { co_return; }
};

} // namespace

TEST(KeyOperationsWithRealServices, AGeneratedKeyRenamedInTheModelIsFollowedByTheConfig)
{
    const test::TempWorkspace workspace;
    const QString work = workspace.filePath("work");
    // The IdentityFile line points at the path the generated key will get, so the rename has an
    // existing reference to rewrite. The 0600 mode gives the config owner-only permissions.
    workspace.write("config", "Host web\n    HostName web.example\n    IdentityFile " + work.toUtf8() + "\n", 0600);

    auto settings = std::make_shared<test::MemorySettingsStore>();
    // The model takes its SSH directory from this setting, so every file the real services touch
    // stays inside the temporary workspace.
    settings->values.insert("sshDirectoryPath", workspace.path());
    test::CallLog desktop;
    // The environment without an agent keeps the real agent service from reaching any agent on the
    // machine running the test.
    AppModel model({}, {}, std::nullopt,
                   AppModelDependencies(
                       std::make_shared<SSHKeyStorage>(SSHKeyStore(std::make_shared<const FileSystem>(), "/usr/bin/ssh-keygen")),
                       std::make_shared<SSHConfigStorage>(), std::make_shared<SSHKnownHostsStorage>(),
                       std::make_shared<SSHAgentService>(SSHAgentService::defaultSSHAddPath(), std::make_shared<EmptyVault>(),
                                                         test::environmentWithoutAgent(workspace.path())),
                       std::make_shared<SSHHostReachabilityChecker>(), std::make_shared<test::FakeKeyActions>(desktop),
                       std::make_shared<AppPreferences>(settings), std::make_shared<SSHWorkspaceValidator>(),
                       std::make_shared<ExternalToolValidator>(), std::make_shared<test::FakeRemoteActuator>(desktop),
                       std::make_shared<test::FakePrivateKeyCopyConfirmer>(desktop)));

    // Keys are loaded before generating so the model has a key list to add the new key to and
    // select it in.
    test::awaitTask(model.loadKeysIfNeeded());
    test::awaitTask(model.generateKey({ "work", SSHKeyGenerationType::ed25519, "me@velmora", std::nullopt }));
    // Key IDs are full private-key paths, so a successful generation selects workspace/work. On
    // failure, the model's error message is printed to show why.
    ASSERT_EQ(model.selectedKeyID(), work) << model.keyErrorMessage().value_or("").toStdString();

    // The rename acts on the selected key, which is the one just generated.
    test::awaitTask(model.renameSelectedKey("personal"));

    const QString personal = workspace.filePath("personal");
    EXPECT_EQ(model.selectedKeyID(), personal);
    EXPECT_EQ(model.keyErrorMessage(), std::nullopt);
    // Both halves of the pair must move together, and the old names must no longer exist.
    EXPECT_TRUE(workspace.exists("personal") && workspace.exists("personal.pub"));
    EXPECT_FALSE(workspace.exists("work") || workspace.exists("work.pub"));
    // Only the IdentityFile path changes. The rest of the config text must come back byte for
    // byte.
    EXPECT_EQ(workspace.read("config"),
              "Host web\n    HostName web.example\n    IdentityFile " + personal.toUtf8() + "\n");
}
