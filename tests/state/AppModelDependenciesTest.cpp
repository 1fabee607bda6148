#include "AppModel.h"
#include "AppModelDependencies.h"
#include "AppPreferences.h"
#include "FakeServices.h"
#include "MemorySettingsStore.h"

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

namespace {

PrivateKeyCopyConfirmationProviding &confirmationProvider(const AppModelDependencies &dependencies)
{
    auto *provider = dynamic_cast<PrivateKeyCopyConfirmationProviding *>(dependencies.preferences.get());
    if (!provider)
        throw std::logic_error("the preferences entry hands out no confirmer");
    return *provider;
}

} // namespace

TEST(AppModelDependencies, ThePreferencesEntryForwardsEverySettingAndHandsOutOneConfirmer)
{
    test::FakeServices fakes;
    const AppModelDependencies dependencies = fakes.dependencies();
    AppPreferencesManaging &entry = *dependencies.preferences;

    entry.setSSHDirectoryPath("/srv/ssh/");
    entry.setSSHKeygenPath("/opt/ssh-keygen");
    entry.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::twoSpaces);
    entry.setConfigBackupLimit(4);
    entry.setReadOnlyModeEnabled(true);
    entry.setMinimizeToMenuBarEnabled(true);
    entry.setClipboardClearSeconds(120);
    entry.setConfirmPrivateKeyCopy(false);
    const QVariantMap expected = {
        { "sshDirectoryPath", "/srv/ssh" },
        { "sshKeygenPath", "/opt/ssh-keygen" },
        { "hostPropertyIndentation", 2 },
        { "configBackupLimit", 4 },
        { "isReadOnlyModeEnabled", true },
        { "isMinimizeToMenuBarEnabled", true },
        { "clipboardClearSeconds", 120 },
        { "confirmPrivateKeyCopy", false },
    };
    EXPECT_EQ(fakes.settings->values, expected);

    EXPECT_EQ(entry.sshDirectoryPath(), "/srv/ssh");
    EXPECT_EQ(entry.sshKeygenPath(), "/opt/ssh-keygen");
    EXPECT_EQ(entry.hostPropertyIndentation(), SSHConfigHostPropertyIndentation::twoSpaces);
    EXPECT_EQ(entry.configBackupLimit(), 4);
    EXPECT_TRUE(entry.isReadOnlyModeEnabled());
    EXPECT_TRUE(entry.isMinimizeToMenuBarEnabled());
    EXPECT_EQ(entry.clipboardClearSeconds(), 120);
    EXPECT_FALSE(entry.confirmPrivateKeyCopy());

    EXPECT_EQ(confirmationProvider(dependencies).privateKeyCopyConfirmer(), fakes.confirmer);
    EXPECT_EQ(confirmationProvider(dependencies).privateKeyCopyConfirmer(), fakes.confirmer);
}

TEST(AppModelDependencies, LiveWiresTheProductionServicesOverTheGivenPreferences)
{
    auto settings = std::make_shared<test::MemorySettingsStore>();
    const AppModelDependencies live = AppModelDependencies::live(
        SSHKeyStore(std::make_shared<const FileSystem>(), "/usr/bin/ssh-keygen"), std::make_shared<AppPreferences>(settings));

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
    EXPECT_EQ(agent->sshAddPath(), "/usr/bin/ssh-add");

    const auto confirmer = confirmationProvider(live).privateKeyCopyConfirmer();
    EXPECT_TRUE(dynamic_cast<QMessageBoxPrivateKeyCopyConfirmer *>(confirmer.get()));
    EXPECT_FALSE(confirmer->suppressConfirmationUntilAppRestarts());
    EXPECT_EQ(confirmationProvider(live).privateKeyCopyConfirmer(), confirmer);

    live.preferences->setConfigBackupLimit(2);
    EXPECT_EQ(settings->values.value("configBackupLimit"), 2);
}

TEST(AppModelDependencies, AModelBuiltWithoutABundleUsesTheUsersSettingsFile)
{
    const test::TempWorkspace configHome;
    const test::ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QDir(configHome.path()).mkpath("velmora");
    configHome.write("velmora/settings.json",
                     "{ \"sshDirectoryPath\": \"/srv/ssh\", \"sshKeygenPath\": \"" + configHome.filePath("none").toUtf8()
                         + "\", \"configBackupLimit\": 2 }");

    const AppModel model;
    EXPECT_EQ(model.sshDirectoryPath(), "/srv/ssh");
    EXPECT_EQ(model.configBackupLimit(), 2);
    EXPECT_EQ(model.sshKeygenStatus(), ExternalToolStatus::missing(configHome.filePath("none")));
}
