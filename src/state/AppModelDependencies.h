#pragma once

#include "AppPreferencesManaging.h"
#include "config/SSHConfigStorageManaging.h"
#include "config/SSHWorkspaceValidator.h"
#include "keys/ExternalToolValidator.h"
#include "keys/PrivateKeyCopyConfirming.h"
#include "keys/SSHAgentManaging.h"
#include "keys/SSHKeyActionHandling.h"
#include "keys/SSHKeyStorageManaging.h"
#include "known_hosts/SSHKnownHostsStorageManaging.h"
#include "remote/SSHHostReachabilityChecking.h"
#include "remote/SSHHostRemoteActuator.h"

#include <memory>

namespace velmora {

class AppPreferences;
class SSHKeyStore;

// Every service the application model uses, one implementation each. The instances are shared:
// the two storages serialise their work, the key actions remember a pending clipboard clear and
// the copy confirmer remembers "don't ask again" for the life of the process.
struct AppModelDependencies {
    AppModelDependencies(std::shared_ptr<SSHKeyStorageManaging> keyStorage,
                         std::shared_ptr<SSHConfigStorageManaging> configStorage,
                         std::shared_ptr<SSHKnownHostsStorageManaging> knownHostsStorage,
                         std::shared_ptr<SSHAgentManaging> agentService,
                         std::shared_ptr<SSHHostReachabilityChecking> hostReachabilityChecker,
                         std::shared_ptr<SSHKeyActionHandling> keyActions,
                         std::shared_ptr<AppPreferencesManaging> preferences,
                         std::shared_ptr<const SSHWorkspaceValidating> workspaceValidator,
                         std::shared_ptr<const ExternalToolValidating> externalToolValidator,
                         std::shared_ptr<const SSHHostRemoteActionHandling> remoteActuator,
                         std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer);

    // The production services over the key store and the preferences. Starts nothing and touches
    // no file; needs the application's clipboard, so a QGuiApplication must exist.
    [[nodiscard]] static AppModelDependencies live(const SSHKeyStore &keyStore, std::shared_ptr<AppPreferences> preferences);

    std::shared_ptr<SSHKeyStorageManaging> keyStorage;
    std::shared_ptr<SSHConfigStorageManaging> configStorage;
    std::shared_ptr<SSHKnownHostsStorageManaging> knownHostsStorage;
    std::shared_ptr<SSHAgentManaging> agentService;
    std::shared_ptr<SSHHostReachabilityChecking> hostReachabilityChecker;
    std::shared_ptr<SSHKeyActionHandling> keyActions;
    std::shared_ptr<AppPreferencesManaging> preferences;
    std::shared_ptr<const SSHWorkspaceValidating> workspaceValidator;
    std::shared_ptr<const ExternalToolValidating> externalToolValidator;
    // Terminal sessions and key deployment.
    std::shared_ptr<const SSHHostRemoteActionHandling> remoteActuator;
    std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer;
};

} // namespace velmora
