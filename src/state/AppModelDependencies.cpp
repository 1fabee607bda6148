#include "AppModelDependencies.h"

#include "AppPreferences.h"
#include "DesktopFileManager.h"
#include "KeyringPassphraseVault.h"
#include "QMessageBoxPrivateKeyCopyConfirmer.h"
#include "SSHKeyFileActions.h"
#include "TerminalLauncher.h"
#include "config/SSHConfigStorage.h"
#include "keys/SSHAgentService.h"
#include "keys/SSHKeyStorage.h"
#include "keys/SSHKeyStore.h"
#include "known_hosts/SSHKnownHostsStorage.h"
#include "remote/SSHHostReachabilityChecker.h"

#include <QGuiApplication>

namespace velmora {

namespace {

// The settings entry of the bundle: the settings themselves, and the one copy confirmer.
class AppPreferencesWithPrivateKeyCopyConfirmer final : public AppPreferencesManaging,
                                                       public PrivateKeyCopyConfirmationProviding {
public:
    AppPreferencesWithPrivateKeyCopyConfirmer(std::shared_ptr<AppPreferencesManaging> preferences,
                                              std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer)
        : preferences_(std::move(preferences))
        , privateKeyCopyConfirmer_(std::move(privateKeyCopyConfirmer))
    {
    }

    [[nodiscard]] QString sshDirectoryPath() const override { return preferences_->sshDirectoryPath(); }
    [[nodiscard]] QString sshKeygenPath() const override { return preferences_->sshKeygenPath(); }
    [[nodiscard]] SSHConfigHostPropertyIndentation hostPropertyIndentation() const override
    {
        return preferences_->hostPropertyIndentation();
    }
    [[nodiscard]] int configBackupLimit() const override { return preferences_->configBackupLimit(); }
    [[nodiscard]] bool isReadOnlyModeEnabled() const override { return preferences_->isReadOnlyModeEnabled(); }
    [[nodiscard]] bool isMinimizeToMenuBarEnabled() const override { return preferences_->isMinimizeToMenuBarEnabled(); }
    [[nodiscard]] int clipboardClearSeconds() const override { return preferences_->clipboardClearSeconds(); }
    [[nodiscard]] bool confirmPrivateKeyCopy() const override { return preferences_->confirmPrivateKeyCopy(); }

    void setSSHDirectoryPath(const QString &path) override { preferences_->setSSHDirectoryPath(path); }
    void setSSHKeygenPath(const QString &path) override { preferences_->setSSHKeygenPath(path); }
    void setHostPropertyIndentation(SSHConfigHostPropertyIndentation indentation) override
    {
        preferences_->setHostPropertyIndentation(indentation);
    }
    void setConfigBackupLimit(qint64 limit) override { preferences_->setConfigBackupLimit(limit); }
    void setReadOnlyModeEnabled(bool enabled) override { preferences_->setReadOnlyModeEnabled(enabled); }
    void setMinimizeToMenuBarEnabled(bool enabled) override { preferences_->setMinimizeToMenuBarEnabled(enabled); }
    void setClipboardClearSeconds(qint64 seconds) override { preferences_->setClipboardClearSeconds(seconds); }
    void setConfirmPrivateKeyCopy(bool confirm) override { preferences_->setConfirmPrivateKeyCopy(confirm); }

    [[nodiscard]] std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer() const override
    {
        return privateKeyCopyConfirmer_;
    }

private:
    std::shared_ptr<AppPreferencesManaging> preferences_;
    std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer_;
};

} // namespace

AppModelDependencies::AppModelDependencies(std::shared_ptr<SSHKeyStorageManaging> keyStorage,
                                           std::shared_ptr<SSHConfigStorageManaging> configStorage,
                                           std::shared_ptr<SSHKnownHostsStorageManaging> knownHostsStorage,
                                           std::shared_ptr<SSHAgentManaging> agentService,
                                           std::shared_ptr<SSHHostReachabilityChecking> hostReachabilityChecker,
                                           std::shared_ptr<SSHKeyActionHandling> keyActions,
                                           std::shared_ptr<AppPreferencesManaging> preferences,
                                           std::shared_ptr<const SSHWorkspaceValidating> workspaceValidator,
                                           std::shared_ptr<const ExternalToolValidating> externalToolValidator,
                                           std::shared_ptr<const SSHHostRemoteActionHandling> remoteActuator,
                                           std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer)
    : keyStorage(std::move(keyStorage))
    , configStorage(std::move(configStorage))
    , knownHostsStorage(std::move(knownHostsStorage))
    , agentService(std::move(agentService))
    , hostReachabilityChecker(std::move(hostReachabilityChecker))
    , keyActions(std::move(keyActions))
    , preferences(std::make_shared<AppPreferencesWithPrivateKeyCopyConfirmer>(std::move(preferences),
                                                                              std::move(privateKeyCopyConfirmer)))
    , workspaceValidator(std::move(workspaceValidator))
    , externalToolValidator(std::move(externalToolValidator))
    , remoteActuator(std::move(remoteActuator))
{
}

AppModelDependencies AppModelDependencies::live(const SSHKeyStore &keyStore, std::shared_ptr<AppPreferences> preferences)
{
    // The actuator only refers to its terminal launcher; its deleter keeps the launcher alive.
    auto terminal = std::make_shared<TerminalLauncher>();
    const std::shared_ptr<const SSHHostRemoteActionHandling> remoteActuator(
        new SSHHostRemoteActuator(*terminal), [terminal](const SSHHostRemoteActionHandling *actuator) { delete actuator; });
    return AppModelDependencies(
        std::make_shared<SSHKeyStorage>(keyStore), std::make_shared<SSHConfigStorage>(),
        std::make_shared<SSHKnownHostsStorage>(),
        std::make_shared<SSHAgentService>(SSHAgentService::defaultSSHAddPath(), std::make_shared<KeyringPassphraseVault>()),
        std::make_shared<SSHHostReachabilityChecker>(),
        std::make_shared<SSHKeyFileActions>(QGuiApplication::clipboard(), std::make_shared<DesktopFileManager>()),
        std::move(preferences), std::make_shared<SSHWorkspaceValidator>(), std::make_shared<ExternalToolValidator>(),
        remoteActuator, std::make_shared<QMessageBoxPrivateKeyCopyConfirmer>());
}

} // namespace velmora
