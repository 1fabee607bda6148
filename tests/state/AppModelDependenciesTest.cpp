/*
 * Checks how AppModelDependencies bundles the app's services. A bundle built from the fakes must
 * hand back the same shared objects it was given. live() must build each production service over
 * the key store and preferences passed in. An AppModel built with no bundle must read its settings
 * from a settings.json found under XDG_CONFIG_HOME.
 */
#include "AppModel.h"
#include "AppModelDependencies.h"
#include "AppPreferences.h"
#include "FakeServices.h"
#include "MemorySettingsStore.h"
#include "ModelTest.h"

#include "DesktopFileManager.h"
#include "QMessageBoxPrivateKeyCopyConfirmer.h"
#include "QtPrinters.h"
#include "ScopedEnvironment.h"
#include "SSHKeyFileActions.h"
#include "TempWorkspace.h"
#include "common/FileSystem.h"
#include "config/SSHConfigStorage.h"
#include "keys/SSHAgentService.h"
#include "keys/SSHKeyStorage.h"
#include "known_hosts/SSHKnownHostsStorage.h"
#include "remote/SSHHostReachabilityChecker.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace velmora;

TEST(AppModelDependencies, TheBundleHandsOutTheServicesItWasGiven)
{
    test::FakeServices fakes;
    const AppModelDependencies dependencies = fakes.dependencies();
    // EXPECT_EQ on shared pointers compares the objects pointed to by identity, so the bundle may
    // not copy or replace them.
    EXPECT_EQ(dependencies.preferences, fakes.preferences);
    EXPECT_EQ(dependencies.privateKeyCopyConfirmer, fakes.confirmer);
    EXPECT_EQ(dependencies.remoteActuator, fakes.remoteActuator);
}

TEST(AppModelDependencies, LiveWiresTheProductionServicesOverTheGivenPreferences)
{
    auto settings = std::make_shared<test::MemorySettingsStore>();
    const AppModelDependencies live = AppModelDependencies::live(
        SSHKeyStore(std::make_shared<const FileSystem>(), "/usr/bin/ssh-keygen"), std::make_shared<AppPreferences>(settings));

    // A non-null dynamic_cast proves the concrete type behind each interface pointer that live()
    // filled in.
    EXPECT_TRUE(dynamic_cast<SSHKeyStorage *>(live.keyStorage.get()));
    EXPECT_TRUE(dynamic_cast<SSHConfigStorage *>(live.configStorage.get()));
    EXPECT_TRUE(dynamic_cast<SSHKnownHostsStorage *>(live.knownHostsStorage.get()));
    EXPECT_TRUE(dynamic_cast<SSHHostReachabilityChecker *>(live.hostReachabilityChecker.get()));
    EXPECT_TRUE(dynamic_cast<SSHKeyFileActions *>(live.keyActions.get()));
    EXPECT_TRUE(dynamic_cast<const SSHWorkspaceValidator *>(live.workspaceValidator.get()));
    EXPECT_TRUE(dynamic_cast<const ExternalToolValidator *>(live.externalToolValidator.get()));
    EXPECT_TRUE(dynamic_cast<const SSHHostRemoteActuator *>(live.remoteActuator.get()));
    const auto *agent = dynamic_cast<SSHAgentService *>(live.agentService.get());
    ASSERT_TRUE(agent);
    // The key store was given "/usr/bin/ssh-keygen", and the agent service is expected to report
    // "/usr/bin/ssh-add".
    EXPECT_EQ(agent->sshAddPath(), "/usr/bin/ssh-add");

    EXPECT_TRUE(dynamic_cast<QMessageBoxPrivateKeyCopyConfirmer *>(live.privateKeyCopyConfirmer.get()));
    // A freshly built confirmer starts with confirmations not suppressed.
    EXPECT_FALSE(live.privateKeyCopyConfirmer->suppressConfirmationUntilAppRestarts());

    // The write shows up in the MemorySettingsStore created above, so the live preferences wrap
    // the given store rather than one of their own.
    live.preferences->setConfigBackupLimit(2);
    EXPECT_EQ(settings->values.value("configBackupLimit"), 2);
}

TEST(AppModelDependencies, AModelBuiltWithoutABundleUsesTheUsersSettingsFile)
{
    const test::TempWorkspace configHome;
    // The variable is set only while this object lives, so the model reads the temporary folder
    // and not the real user configuration.
    const test::ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QDir(configHome.path()).mkpath("velmora");
    // sshKeygenPath names a file "none" that is never created, so the check must report that exact
    // path as missing.
    configHome.write("velmora/settings.json",
                     "{ \"sshDirectoryPath\": \"/srv/ssh\", \"sshKeygenPath\": \"" + configHome.filePath("none").toUtf8()
                         + "\", \"configBackupLimit\": 2 }");

    const AppModel model;
    // The keygen check runs in the background, so it must settle before sshKeygenStatus holds its
    // answer.
    test::settleBackgroundChecks();
    EXPECT_EQ(model.sshDirectoryPath(), "/srv/ssh");
    EXPECT_EQ(model.configBackupLimit(), 2);
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::missing(configHome.filePath("none")));
}
