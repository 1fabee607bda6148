/*
 * Builds the bundle of services the application model works with. The constructor stores each
 * given service as it is, and live wires up the production implementations over a given key store
 * and preferences object. In live, one TerminalLauncher is shared between the remote actuator and
 * that actuator's deleter. The clipboard is taken from QGuiApplication when live is called.
 */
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

// In each initialiser the inner name is the by-value parameter, which shadows the member, and the
// outer name is the member. Nothing is checked, so an empty pointer is stored as given.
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
    , preferences(std::move(preferences))
    , workspaceValidator(std::move(workspaceValidator))
    , externalToolValidator(std::move(externalToolValidator))
    , remoteActuator(std::move(remoteActuator))
    , privateKeyCopyConfirmer(std::move(privateKeyCopyConfirmer))
{
}

// The caller's AppPreferences is moved into the bundle, so the model works on that same object.
// Every other service is created fresh by each call, so two calls share no service objects.
AppModelDependencies AppModelDependencies::live(const SSHKeyStore &keyStore, std::shared_ptr<AppPreferences> preferences)
{
    // The actuator only refers to its terminal launcher; its deleter keeps the launcher alive.
    auto terminal = std::make_shared<TerminalLauncher>();
    // The deleter holds its own copy of terminal. The control block destroys the deleter only
    // after it has run, so the launcher is freed no sooner than the actuator's delete.
    const std::shared_ptr<const SSHHostRemoteActionHandling> remoteActuator(
        new SSHHostRemoteActuator(*terminal), [terminal](const SSHHostRemoteActionHandling *actuator) { delete actuator; });
    // The arguments must stay in the constructor's parameter order. The agent service gets the
    // default ssh-add path and a keyring passphrase vault. The key actions get the system
    // clipboard and a desktop file manager.
    return AppModelDependencies(
        std::make_shared<SSHKeyStorage>(keyStore), std::make_shared<SSHConfigStorage>(),
        std::make_shared<SSHKnownHostsStorage>(),
        std::make_shared<SSHAgentService>(SSHAgentService::defaultSSHAddPath(), std::make_shared<KeyringPassphraseVault>()),
        std::make_shared<SSHHostReachabilityChecker>(),
        std::make_shared<SSHKeyFileActions>(std::make_shared<SystemClipboard>(QGuiApplication::clipboard()),
                                            std::make_shared<DesktopFileManager>()),
        std::move(preferences), std::make_shared<SSHWorkspaceValidator>(), std::make_shared<ExternalToolValidator>(),
        remoteActuator, std::make_shared<QMessageBoxPrivateKeyCopyConfirmer>());
}

} // namespace velmora
