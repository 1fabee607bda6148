#pragma once

#include "AppModelDependencies.h"
#include "AppNotification.h"
#include "AppTab.h"
#include "ConfigHostReachabilityRuns.h"
#include "DeployableSSHPublicKeyOption.h"
#include "JoinableLoad.h"
#include "WorkspaceList.h"
#include "config/PreferenceValues.h"
#include "config/SSHConfigEntry.h"
#include "config/SSHConfigHostSaveRequest.h"
#include "config/SSHConfigIdentityFileCatalog.h"
#include "keys/ExternalTool.h"
#include "keys/KeyTypes.h"
#include "keys/SSHKeyStore.h"
#include "known_hosts/SSHKnownHostEntry.h"
#include "known_hosts/SSHScannedHostKey.h"
#include "remote/DeploymentCancellation.h"
#include "remote/SSHHostReachability.h"
#include "remote/SSHRemoteDestination.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace velmora {

namespace test {
class AppModelTestProbe;
}

// The one application state: settings, the three workspace lists with their searches, sort
// orders and selections, busy flags, error lines, the notification and the reachability of
// each Host block. Main thread only.
//
// Every observed property has a change signal, emitted only when an assignment changes the value
// (texts compare under canonical equivalence); sshKeygenStatus notifies on every assignment.
// The rules attached to a few setters (persisting a setting, clamping, re-sorting, keeping a
// displayed key selected) run on every assignment, also an unchanged one. The derived lists and
// selections are kept up to date when one of their inputs changes, each with a signal of its
// own; reading them computes nothing.
//
// Signals are emitted synchronously: a slot that starts a model operation connects with
// Qt::QueuedConnection, so that nothing runs inside a setter.
//
// How an operation fails is said next to it, one of:
//   error line  - sets keyErrorMessage, configErrorMessage or knownHostsErrorMessage, which the
//                 screen shows in place of its list: only a load (or the reload after a change)
//                 whose list can no longer be shown sets one;
//   notice      - shows a warning or danger notification;
//   throws      - the error reaches the caller (a sheet shows its description); a refusal in
//                 read-only mode shows the warning "Operation is unavailable." and throws
//                 ReadOnlyModeRestrictionError.
// Operations marked "never throws" may be started from a button without a try block; the starters
// that return at once run their work on the next turn of the event loop and catch everything.
class AppModel : public QObject {
    Q_OBJECT

public:
    // Without dependencies the model builds the production services over the user's settings,
    // and the key store (unless given) over the configured ssh-keygen. Runs no process on the
    // calling thread: ssh-keygen is checked in the background, and sshKeygenStatus reads
    // "available" at the configured path until that check ends. Loads nothing.
    explicit AppModel(QList<SSHKeyItem> keys = {}, QList<SSHConfigEntry> configEntries = {},
                      std::optional<SSHKeyStore> keyStore = std::nullopt,
                      std::optional<AppModelDependencies> dependencies = std::nullopt, QObject *parent = nullptr);
    ~AppModel() override;

    // Observed state. Setters never throw.

    [[nodiscard]] AppTab selectedTab() const { return selectedTab_; }
    void setSelectedTab(AppTab tab);
    [[nodiscard]] const std::optional<QString> &selectedKeyID() const { return keyList_.selectedID(); }
    void setSelectedKeyID(std::optional<QString> id) { keyList_.setSelectedID(std::move(id)); }
    [[nodiscard]] const std::optional<QString> &selectedConfigEntryID() const { return configList_.selectedID(); }
    void setSelectedConfigEntryID(std::optional<QString> id) { configList_.setSelectedID(std::move(id)); }
    [[nodiscard]] const std::optional<QString> &selectedKnownHostEntryID() const
    {
        return knownHostsList_.selectedID();
    }
    void setSelectedKnownHostEntryID(std::optional<QString> id) { knownHostsList_.setSelectedID(std::move(id)); }

    [[nodiscard]] const QString &sshDirectoryPath() const { return sshDirectoryPath_; }
    // A plain assignment: switching workspaces with validation and persistence is changeSSHDirectory().
    void setSSHDirectoryPath(QString path);
    [[nodiscard]] const QString &sshKeygenPath() const { return sshKeygenPath_; }
    [[nodiscard]] const ExternalToolStatus &sshKeygenStatus() const { return sshKeygenStatus_; }
    void setSSHKeygenStatus(ExternalToolStatus status);

    // Persisted on every assignment.
    [[nodiscard]] SSHConfigHostPropertyIndentation hostPropertyIndentation() const { return hostPropertyIndentation_; }
    void setHostPropertyIndentation(SSHConfigHostPropertyIndentation indentation);
    // Always 0 to 5 after an assignment; persisted.
    [[nodiscard]] qint64 configBackupLimit() const { return configBackupLimit_; }
    void setConfigBackupLimit(qint64 limit);
    [[nodiscard]] bool isReadOnlyModeEnabled() const { return isReadOnlyModeEnabled_; }
    void setReadOnlyModeEnabled(bool enabled);
    [[nodiscard]] bool isMinimizeToMenuBarEnabled() const { return isMinimizeToMenuBarEnabled_; }
    void setMinimizeToMenuBarEnabled(bool enabled);

    // The three lists with everything the screens show of them; the properties below read them.
    // A list of thousands of items is sorted off the main thread: after a change of its sort
    // order it shows the old order until the new one is ready.
    using KeyList = WorkspaceList<SSHKeyItem, SSHKeySortOrder>;
    using ConfigList = WorkspaceList<SSHConfigEntry, SSHConfigSortOrder>;
    using KnownHostsList = WorkspaceList<SSHKnownHostEntry, SSHKnownHostSortOrder>;
    [[nodiscard]] const KeyList &keyList() const { return keyList_; }
    [[nodiscard]] const ConfigList &configList() const { return configList_; }
    [[nodiscard]] const KnownHostsList &knownHostsList() const { return knownHostsList_; }

    // What an operation's body is given (AppModelOperationContext.h); only the model makes one.
    template<typename List>
    class OperationContext;
    using KeyOperationContext = OperationContext<KeyList>;
    using ConfigOperationContext = OperationContext<ConfigList>;
    using KnownHostsOperationContext = OperationContext<KnownHostsList>;

    // Complete pairs and the other keys, each in keySortOrder.
    [[nodiscard]] const QList<SSHKeyItem> &keys() const { return keyList_.sorted(pairSource).items(); }
    void setKeys(QList<SSHKeyItem> keys) { keyList_.setSorted(std::move(keys), pairSource); }
    [[nodiscard]] const QList<SSHKeyItem> &otherKeys() const { return keyList_.sorted(otherKeySource).items(); }
    void setOtherKeys(QList<SSHKeyItem> keys) { keyList_.setSorted(std::move(keys), otherKeySource); }
    // Assigning keeps the selected key when the new list shows it, else selects the first shown.
    [[nodiscard]] SSHKeyListKind selectedKeyList() const
    {
        return keyList_.shownSource() == otherKeySource ? SSHKeyListKind::otherKeys : SSHKeyListKind::completePairs;
    }
    void setSelectedKeyList(SSHKeyListKind kind);
    // Assigning filters displayedKeys; the selection stays, selectedKey is absent while hidden.
    [[nodiscard]] const QString &searchText() const { return keyList_.searchText(); }
    void setSearchText(QString text) { keyList_.setSearchText(std::move(text)); }
    // Assigning re-sorts both key lists.
    [[nodiscard]] SSHKeySortOrder keySortOrder() const { return keyList_.sortOrder(); }
    void setKeySortOrder(SSHKeySortOrder order) { keyList_.setSortOrder(order); }

    [[nodiscard]] const QString &configSearchText() const { return configList_.searchText(); }
    void setConfigSearchText(QString text) { configList_.setSearchText(std::move(text)); }
    // Host blocks in configSortOrder; originalConfigEntries holds them in file order.
    [[nodiscard]] const QList<SSHConfigEntry> &configEntries() const { return configList_.sorted().items(); }
    void setConfigEntries(QList<SSHConfigEntry> entries) { configList_.setSorted(std::move(entries)); }
    [[nodiscard]] const QList<SSHConfigEntry> &originalConfigEntries() const { return configList_.fileOrder().items(); }
    void setOriginalConfigEntries(QList<SSHConfigEntry> entries) { configList_.setFileOrder(std::move(entries)); }
    // Assigning re-sorts configEntries from the file order.
    [[nodiscard]] SSHConfigSortOrder configSortOrder() const { return configList_.sortOrder(); }
    void setConfigSortOrder(SSHConfigSortOrder order) { configList_.setSortOrder(order); }

    [[nodiscard]] const QString &knownHostsSearchText() const { return knownHostsList_.searchText(); }
    void setKnownHostsSearchText(QString text) { knownHostsList_.setSearchText(std::move(text)); }
    [[nodiscard]] const QList<SSHKnownHostEntry> &knownHostEntries() const { return knownHostsList_.sorted().items(); }
    void setKnownHostEntries(QList<SSHKnownHostEntry> entries) { knownHostsList_.setSorted(std::move(entries)); }
    [[nodiscard]] const QList<SSHKnownHostEntry> &originalKnownHostEntries() const
    {
        return knownHostsList_.fileOrder().items();
    }
    void setOriginalKnownHostEntries(QList<SSHKnownHostEntry> entries)
    {
        knownHostsList_.setFileOrder(std::move(entries));
    }
    // Assigning re-sorts knownHostEntries from the file order.
    [[nodiscard]] SSHKnownHostSortOrder knownHostsSortOrder() const { return knownHostsList_.sortOrder(); }
    void setKnownHostsSortOrder(SSHKnownHostSortOrder order) { knownHostsList_.setSortOrder(order); }

    [[nodiscard]] const QSet<QString> &loadedAgentFingerprints() const { return loadedAgentFingerprints_; }
    void setLoadedAgentFingerprints(QSet<QString> fingerprints);

    [[nodiscard]] bool isLoadingKeys() const { return keyList_.isLoading(); }
    [[nodiscard]] const std::optional<QString> &keyErrorMessage() const { return keyList_.errorMessage(); }
    void setKeyErrorMessage(std::optional<QString> message) { keyList_.setErrorMessage(std::move(message)); }
    [[nodiscard]] bool isLoadingConfig() const { return configList_.isLoading(); }
    [[nodiscard]] const std::optional<QString> &configErrorMessage() const { return configList_.errorMessage(); }
    void setConfigErrorMessage(std::optional<QString> message) { configList_.setErrorMessage(std::move(message)); }
    [[nodiscard]] bool isConfigFileMissing() const { return configList_.isFileMissing(); }
    void setConfigFileMissing(bool missing) { configList_.setFileMissing(missing); }
    [[nodiscard]] bool isCheckingConfigHosts() const { return isCheckingConfigHosts_; }
    void setCheckingConfigHosts(bool checking);
    [[nodiscard]] bool isLoadingKnownHosts() const { return knownHostsList_.isLoading(); }
    [[nodiscard]] const std::optional<QString> &knownHostsErrorMessage() const { return knownHostsList_.errorMessage(); }
    void setKnownHostsErrorMessage(std::optional<QString> message)
    {
        knownHostsList_.setErrorMessage(std::move(message));
    }
    [[nodiscard]] bool isKnownHostsFileMissing() const { return knownHostsList_.isFileMissing(); }
    void setKnownHostsFileMissing(bool missing) { knownHostsList_.setFileMissing(missing); }
    [[nodiscard]] bool isChangingSSHDirectory() const { return isChangingSSHDirectory_; }

    // The banner clears it when the message's time is up.
    [[nodiscard]] const std::optional<AppNotification> &notification() const { return notification_; }
    void setNotification(std::optional<AppNotification> notification);

    // Keyed by Host block id; a block without a status shows no indicator. A run replaces the
    // whole table when it starts and ends (configHostStatusesChanged); each result in between
    // changes one host in place and is announced by configHostStatusChanged(id) alone. Read it
    // through this reference: a copy kept elsewhere makes every result copy the table.
    [[nodiscard]] const QHash<QString, SSHConfigHostReachabilityStatus> &configHostStatuses() const
    {
        return configHostStatuses_;
    }
    void setConfigHostStatuses(QHash<QString, SSHConfigHostReachabilityStatus> statuses);

    [[nodiscard]] qint64 activeKeyOperationCount() const { return keyList_.activeOperationCount(); }
    [[nodiscard]] qint64 activeConfigOperationCount() const { return configList_.activeOperationCount(); }
    [[nodiscard]] qint64 activeKnownHostsOperationCount() const { return knownHostsList_.activeOperationCount(); }
    [[nodiscard]] qint64 activeDirectoryChangeCount() const { return activeDirectoryChangeCount_; }

    // The workspace each list was last loaded from; the load-if-needed operations skip a list
    // loaded from the current workspace.
    [[nodiscard]] const std::optional<QString> &loadedKeysDirectoryPath() const
    {
        return keyList_.loadedDirectoryPath();
    }
    void setLoadedKeysDirectoryPath(std::optional<QString> path) { keyList_.setLoadedDirectoryPath(std::move(path)); }
    [[nodiscard]] const std::optional<QString> &loadedConfigDirectoryPath() const
    {
        return configList_.loadedDirectoryPath();
    }
    void setLoadedConfigDirectoryPath(std::optional<QString> path)
    {
        configList_.setLoadedDirectoryPath(std::move(path));
    }
    [[nodiscard]] const std::optional<QString> &loadedKnownHostsDirectoryPath() const
    {
        return knownHostsList_.loadedDirectoryPath();
    }
    void setLoadedKnownHostsDirectoryPath(std::optional<QString> path)
    {
        knownHostsList_.setLoadedDirectoryPath(std::move(path));
    }

    // Derived state, kept up to date with its inputs and announced by its own signal.

    // The chosen key list, filtered by searchText (displayedKeysChanged).
    [[nodiscard]] const QList<SSHKeyItem> &displayedKeys() const { return keyList_.displayed().items(); }
    // configEntries filtered by configSearchText (displayedConfigEntriesChanged).
    [[nodiscard]] const QList<SSHConfigEntry> &displayedConfigEntries() const
    {
        return configList_.displayed().items();
    }
    // knownHostEntries filtered by knownHostsSearchText (displayedKnownHostEntriesChanged).
    [[nodiscard]] const QList<SSHKnownHostEntry> &displayedKnownHostEntries() const
    {
        return knownHostsList_.displayed().items();
    }
    // The displayed item with the selected id; absent when nothing is selected or the selected item
    // is not displayed (selectedKeyChanged, selectedConfigEntryChanged, selectedKnownHostEntryChanged,
    // also when the item's value changes under the same id).
    [[nodiscard]] const std::optional<SSHKeyItem> &selectedKey() const { return keyList_.selected(); }
    [[nodiscard]] const std::optional<SSHConfigEntry> &selectedConfigEntry() const { return configList_.selected(); }
    [[nodiscard]] const std::optional<SSHKnownHostEntry> &selectedKnownHostEntry() const
    {
        return knownHostsList_.selected();
    }
    // The workspace folder exists and is a folder, as last seen when sshDirectoryPath changed or
    // a list was loaded (canRevealSSHDirectoryChanged).
    [[nodiscard]] bool canRevealSSHDirectoryInFinder() const { return canRevealSSHDirectoryInFinder_; }

    // Computed on each read; they change with keys and otherKeys.
    // The ten newest keys of both lists, pairs first among equally old ones.
    [[nodiscard]] QList<SSHKeyItem> recentKeys() const;
    [[nodiscard]] QList<SSHConfigIdentityFileOption> availableIdentityFileOptions() const;
    [[nodiscard]] QList<DeployableSSHPublicKeyOption> deployablePublicKeyOptions() const;
    [[nodiscard]] std::optional<QString> defaultDeployPublicKeyPath(const SSHConfigEntry &entry) const;
    // Changes with keys, otherKeys and loadedAgentFingerprints.
    [[nodiscard]] bool isKeyLoadedInAgent(const SSHKeyItem &key) const;

    // Straight through to the preferences; not observed.
    [[nodiscard]] int clipboardClearSeconds() const;
    void setClipboardClearSeconds(qint64 seconds);
    [[nodiscard]] bool confirmPrivateKeyCopy() const;
    void setConfirmPrivateKeyCopy(bool confirm);

    // Announces an outcome: always a new notification, replacing the one shown.
    void showNotification(const QString &message, AppNotificationKind kind);
    // The danger notice of a failure that is then passed on: it is reported, so whoever started
    // the operation does not show it again.
    void showFailureNotice(const QString &message, std::exception_ptr failure);
    // Whether the model has shown this failure itself (its notice or an error line) before passing
    // it on. Whoever started the operation shows every other failure: a notice that some other
    // operation posted meanwhile does not report this one.
    [[nodiscard]] bool isFailureReported(const std::exception_ptr &failure) const;

    // Keys: loading, clipboard, file manager.

    // Never throws; error line. Returns at once when the keys of this workspace are loaded, and
    // joins a load of this workspace that is already running.
    QCoro::Task<void> loadKeysIfNeeded();
    // Returns at once and loads on the next turn; error line.
    void loadKeys();
    // Never throws; an agent that cannot be asked holds no keys.
    QCoro::Task<void> refreshAgentLoadedKeys();
    // Never throw; danger notice ("Unable to copy public key for …"); nothing is copied.
    QCoro::Task<void> copyPublicKey(SSHKeyItem key);
    QCoro::Task<void> copySelectedPublicKey();
    // Never throw; danger notice ("Unable to copy private key for …"). Asks first unless the setting
    // is off or the user asked not to be asked again; a decline does nothing.
    QCoro::Task<void> copyPrivateKey(SSHKeyItem key);
    QCoro::Task<void> copySelectedPrivateKey();
    // Never fail; do nothing without a selected key or folder.
    void copySelectedFingerprint();
    void revealSSHDirectoryInFinder();
    void revealSelectedKeyInFinder();

    // Key files. The operations on the selected key do nothing without one.

    // The key operations below throw with a danger notice ("Unable to rename …: …") and leave the
    // lists as they are; a reload after a successful change that fails is a failed load (error line).

    // Throw; read-only refusal.
    QCoro::Task<void> deleteSelectedKey();
    QCoro::Task<void> updateSelectedKeyComment(QString comment);
    QCoro::Task<void> renameSelectedKey(QString newName);
    // Throws, with a danger notice ("Unable to add/change passphrase for …"); read-only refusal.
    QCoro::Task<void> changeSelectedKeyPassphrase(QString oldPassphrase, QString newPassphrase);
    // Throw; allowed in read-only mode.
    QCoro::Task<void> duplicateSelectedKey(QString newName);
    QCoro::Task<void> generateKey(SSHKeyGenerationRequest request);
    // Never throws; absent when the name is unusable or the folder cannot be read.
    QCoro::Task<std::optional<QString>> availableKeyName(QString name);

    // ssh-agent. Throw (passphraseRequired among others), no notice; allowed in read-only mode.

    QCoro::Task<void> addSelectedKeyToAgent(std::optional<QString> passphrase, bool storeInKeychain);
    QCoro::Task<void> removeSelectedKeyFromAgent();

    // Config.

    // Never throws; error line, or isConfigFileMissing. Joins a running load of this workspace.
    QCoro::Task<void> loadConfigIfNeeded();
    // Returns at once and loads on the next turn; error line.
    void loadConfig();
    // Never fails.
    void revealConfigInFinder();
    // Throw, with a danger notice; the list stays; read-only refusal.
    QCoro::Task<void> addConfigHost(SSHConfigHostSaveRequest request);
    QCoro::Task<void> updateConfigHost(SSHConfigEntry entry, SSHConfigHostSaveRequest request);
    // The block the list now holds for `shown`, which an update or delete refused as changed on
    // disk: the one entry of shown's file whose Host line names the patterns shown's named.
    // Throws SSHConfigWriterError: hostBlockGone when the list holds no such entry,
    // hostBlockRepeated when it holds several.
    [[nodiscard]] SSHConfigEntry relistedConfigEntry(const SSHConfigEntry &shown) const;
    // Replaces the block relistedConfigEntry(shown) names, as updateConfigHost does: the user's
    // choice, after that refusal, to apply the rows to the block as it now stands. Without such a
    // block nothing is written and it throws relistedConfigEntry's error.
    QCoro::Task<void> updateRelistedConfigHost(SSHConfigEntry shown, SSHConfigHostSaveRequest request);
    // Selects the neighbour of the deleted block. A block the list no longer holds as it is (it
    // was changed or removed since it was shown) is refused as changed on disk, writing nothing.
    QCoro::Task<void> deleteConfigEntry(SSHConfigEntry entry);
    // Deletes the block relistedConfigEntry(shown) names, as deleteConfigEntry does: the user's
    // choice, after that refusal, to delete the block as it now stands. Without such a block
    // nothing is written and it throws relistedConfigEntry's error.
    QCoro::Task<void> deleteRelistedConfigEntry(SSHConfigEntry shown);
    QCoro::Task<void> deleteSelectedConfigEntry();
    // Never throws; error line; in read-only mode the warning notice only.
    QCoro::Task<void> createEmptyConfigFile();
    // Never throws; replaces any running check by a new one over configEntries. Hosts that could
    // not be checked get the error status and a warning notice counts them.
    void checkConfigHostReachability();

    // known_hosts.

    // Never throws; error line, or isKnownHostsFileMissing. Joins a running load of this workspace.
    QCoro::Task<void> loadKnownHostsIfNeeded();
    // Returns at once and loads on the next turn; error line.
    void loadKnownHosts();
    // Never fails.
    void revealKnownHostsInFinder();
    // Never throws; error line; in read-only mode the warning notice only.
    QCoro::Task<void> createEmptyKnownHostsFile();
    // Throw, no error line; read-only refusal. An entry the list no longer holds as it is was
    // changed or removed since it was shown: entryNotFound, and nothing is written.
    QCoro::Task<void> deleteKnownHostEntry(SSHKnownHostEntry entry);
    QCoro::Task<void> deleteSelectedKnownHostEntry();
    // Throw, no error line; read-only refusal. A scan returns the host's keys as ssh-keyscan
    // found them and writes nothing (the storage trims and checks the host); the user's
    // confirmation then adds those of them the file lacks, with a notice naming the host as
    // passed and the fingerprints added.
    QCoro::Task<QList<SSHScannedHostKey>> scanKnownHost(QString host, int port);
    QCoro::Task<void> addKnownHostKeys(QString host, QList<SSHScannedHostKey> keys);
    // Never fail.
    void copyKnownHostFingerprint(const SSHKnownHostEntry &entry);
    void copyKnownHostPublicKeyLine(const SSHKnownHostEntry &entry);

    // Remote sessions and key deployment. Allowed in read-only mode, where no Host block is saved.
    //
    // A destination is a Host block, which ssh reaches through the workspace's config, or a typed
    // target, which goes with the selected key: connecting to it uses the key's private key and
    // does nothing without one, and a Host block saved for it names that key as IdentityFile.
    // With a typed target's hostAlias and read-only mode off, the target is also saved as a Host
    // block named hostAlias. The alias is checked as the target was (trimmed; no white space, no
    // leading "-", no control characters: invalidHostAlias) before anything is saved, launched or
    // deployed. The block is not appended when the config on disk already has a Host line naming
    // the alias among its patterns (compared exactly, as ssh matches them): the notice then ends
    // " (Host ALIAS is already in SSH config)". A block that ssh's check refuses fails with
    // "Unable to save the SSH config Host alias ALIAS: " and ssh's reason, followed by any located
    // complaints about other lines; a refusal only for other lines of the config (or files it
    // includes) fails with the check's own error, which names them. A terminal session saves
    // the block before it launches, an in-app deployment only once the key is installed. A terminal
    // session's success notice comes once a terminal runs its script.
    //
    // The in-app deployment takes an optional `cancellation`, with which a sheet's Cancel stops the
    // run from the main thread (DeploymentCancellation::cancel): ssh-copy-id and everything it started
    // end, and the operation fails with SSHHostRemoteActionError::deployFailed ("The key deployment
    // was cancelled."); a handle cancelled before the call starts nothing, and a cancel after the
    // run ended changes nothing. Without a cancel a run ends after the actuator's backstop at most.

    // Throw: the Host block save, invalidHostAlias, terminalLaunchFailed, missingPublicKey (an
    // empty publicKeyPath among others), deployFailed.
    QCoro::Task<void> connectInTerminal(SSHRemoteDestination destination);
    QCoro::Task<void> deployInTerminal(SSHRemoteDestination destination, QString publicKeyPath);
    QCoro::Task<void> deployInApp(SSHRemoteDestination destination, QString publicKeyPath, QString password,
                                  std::shared_ptr<DeploymentCancellation> cancellation = nullptr);
    // Never throws; copies SSHHostRemoteActuator::sshCommandLine, or shows why Connect would
    // refuse the entry as a danger notice.
    void copySSHCommand(const SSHConfigEntry &entry);

    // Workspace and ssh-keygen settings.

    // Never throws; a refused folder is a danger notice, the loads report on their error lines.
    QCoro::Task<void> changeSSHDirectory(QString path);
    // Never throw; a path that is not a working ssh-keygen is the danger notice "Wrong binary
    // selected", announced with its status by sshKeygenPathRefused. The check runs off the main
    // thread; a newer change started meanwhile drops its result, a re-check does not.
    QCoro::Task<void> setSSHKeygenPath(QString path);
    QCoro::Task<void> resetSSHKeygenPath();
    // Never throws. Checks sshKeygenPath off the main thread; the result is dropped when the path
    // changed, a change of it began or a newer re-check began meanwhile.
    QCoro::Task<void> refreshSSHKeygenStatus();

signals:
    void selectedTabChanged();
    void selectedKeyIDChanged();
    void selectedConfigEntryIDChanged();
    void selectedKnownHostEntryIDChanged();
    void sshDirectoryPathChanged();
    void sshKeygenPathChanged();
    void hostPropertyIndentationChanged();
    void configBackupLimitChanged();
    void isReadOnlyModeEnabledChanged();
    void isMinimizeToMenuBarEnabledChanged();
    void sshKeygenStatusChanged();
    void keysChanged();
    void otherKeysChanged();
    void selectedKeyListChanged();
    void searchTextChanged();
    void keySortOrderChanged();
    void configSearchTextChanged();
    void configEntriesChanged();
    void configSortOrderChanged();
    void knownHostsSearchTextChanged();
    void knownHostEntriesChanged();
    void originalKnownHostEntriesChanged();
    void knownHostsSortOrderChanged();
    void loadedAgentFingerprintsChanged();
    void isLoadingKeysChanged();
    void keyErrorMessageChanged();
    void isLoadingConfigChanged();
    void configErrorMessageChanged();
    void isConfigFileMissingChanged();
    void isCheckingConfigHostsChanged();
    void isLoadingKnownHostsChanged();
    void knownHostsErrorMessageChanged();
    void isKnownHostsFileMissingChanged();
    void isChangingSSHDirectoryChanged();
    void notificationChanged();
    void configHostStatusesChanged();
    // One host's status changed in place during a reachability run.
    void configHostStatusChanged(const QString &entryID);
    void originalConfigEntriesChanged();
    void activeKeyOperationCountChanged();
    void activeConfigOperationCountChanged();
    void activeKnownHostsOperationCountChanged();
    void activeDirectoryChangeCountChanged();
    void loadedKeysDirectoryPathChanged();
    void loadedConfigDirectoryPathChanged();
    void loadedKnownHostsDirectoryPathChanged();
    void displayedKeysChanged();
    void displayedConfigEntriesChanged();
    void displayedKnownHostEntriesChanged();
    void selectedKeyChanged();
    void selectedConfigEntryChanged();
    void selectedKnownHostEntryChanged();
    void canRevealSSHDirectoryChanged();
    // A path given to setSSHKeygenPath was refused; sshKeygenPath and sshKeygenStatus stay as they were.
    void sshKeygenPathRefused(const ExternalToolStatus &status);

private:
    friend class test::AppModelTestProbe;

    // How an operation starts.
    struct OperationRules {
        // In read-only mode the operation shows the warning and fails with
        // ReadOnlyModeRestrictionError before anything else happens.
        bool requiresWriteAccess = true;
        // Cleared when the operation starts.
        bool resetErrorLine = true;
        bool resetMissingFileFlag = false;
    };

    // The key list's sources.
    static constexpr int pairSource = 0;
    static constexpr int otherKeySource = 1;

    // Raises a busy counter for as long as it lives.
    class BusyScope {
    public:
        BusyScope(AppModel &model, void (AppModel::*begin)(), void (AppModel::*end)())
            : model_(model)
            , end_(end)
        {
            (model_.*begin)();
        }
        ~BusyScope() { (model_.*end_)(); }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        AppModel &model_;
        void (AppModel::*end_)();
    };

    static QCoro::Task<void> runDetached(QCoro::Task<void> operation);

    template<typename T>
    void assign(T &field, T value, void (AppModel::*changed)());
    void stepBusyCounter(qint64 &counter, void (AppModel::*counterChanged)(), bool &flag,
                         void (AppModel::*flagChanged)(), qint64 step);

    // The path moves only together with the preference and the key storage.
    void assignSSHKeygenPath(QString path);

    // Passes each list's signals on as the model's own.
    void forwardListSignals();
    void refreshCanRevealSSHDirectory();
    // Both key lists at once, so that the derived state changes once; sorted in the current order.
    void assignKeyInventory(QList<SSHKeyItem> pairs, QList<SSHKeyItem> others)
    {
        keyList_.assignFileOrder({ std::move(pairs), std::move(others) });
    }
    void assignConfigEntries(QList<SSHConfigEntry> fileOrder) { configList_.assignFileOrder({ std::move(fileOrder) }); }
    void assignKnownHostEntries(QList<SSHKnownHostEntry> fileOrder)
    {
        knownHostsList_.assignFileOrder({ std::move(fileOrder) });
    }

    // Selects the displayed key with this id, else the first displayed key, else nothing.
    void selectDisplayedKey(const std::optional<QString> &keyID) { keyList_.selectShownOrFirst(keyID); }

    // Operation framework: the pieces every workspace operation is built from.

    // Whether a path captured when an operation started is still the workspace.
    [[nodiscard]] bool isCurrentWorkspace(const QString &capturedPath) const;
    // The warning that read-only mode refused an operation.
    void rejectReadOnlyModeMutation();
    // A failure shown (a notice or an error line) before it is passed on; see isFailureReported.
    void markFailureReported(std::exception_ptr failure);

    // Runs an operation on a list: refuses it in read-only mode when it writes, raises the list's
    // busy counter for the body's run, first clearing what the rules name, and runs the body with
    // its context, which holds the workspace path of this moment. The counter drops however the
    // body ends. The body is a callable taking an OperationContext<List> and returning a
    // QCoro::Task; its result or error is passed on. Defined in AppModelOperationContext.h.
    template<typename List, typename Body>
    std::invoke_result_t<Body &, OperationContext<List>> runOperation(List &list, OperationRules rules, Body body);
    // The context of an operation on this list that starts now.
    template<typename List>
    OperationContext<List> contextFor(List &list)
    {
        return OperationContext<List>(*this, list);
    }

    // Lowers the key list's operation count, never below 0.
    void endKeyOperation() { keyList_.endOperation(); }
    void beginDirectoryChange();
    void endDirectoryChange();

    // Fetch a list and store it sorted, unless the workspace changed meanwhile; the selection is
    // not touched. Failures are the service's, and change nothing. Without a path, the current one.
    QCoro::Task<void> reloadKeyInventory(std::optional<QString> directoryPath = std::nullopt);
    QCoro::Task<void> reloadConfigEntries(QString directoryPath);
    QCoro::Task<void> reloadKnownHostEntries(QString directoryPath);
    // Reloads the keys after a change. A failure in the current workspace is a failed load: it
    // empties the key lists, clears the selection and sets the error line "<failurePrefix>:
    // <description>" (the description alone without a prefix) before it is passed on; after a
    // workspace switch both the result and a failure are dropped silently.
    QCoro::Task<void> reloadKeyInventoryAsLoad(QString directoryPath, QString failurePrefix);
    // The same, then selects the key with this id when it is displayed, else the first displayed one.
    QCoro::Task<void> reloadKeyInventoryPreservingSelection(QString keyID, QString directoryPath, QString failurePrefix);

    // Starts an operation (a callable returning QCoro::Task<void>) on the next turn of the event
    // loop, so that nothing runs inside the caller; nobody awaits it, and its errors end there.
    template<typename Operation>
    void startOnNextTurn(Operation operation);

    // The normalised path; throws SSHWorkspaceDirectoryError.
    [[nodiscard]] QString validateWorkspaceDirectory(const QString &path) const;

    void resetWorkspaceState(const QString &path);

    // Stops any running check and forgets every status.
    void invalidateConfigHostReachability();
    void showConfigReachabilityErrorSummary(qint64 count);

    QCoro::Task<void> loadKeysAsync();
    QCoro::Task<void> loadConfigAsync();
    QCoro::Task<void> loadKnownHostsAsync();
    // Joins the running load of the current workspace, or runs a new one; nothing when the list
    // is loaded already.
    QCoro::Task<void> loadIfNeeded(const std::optional<QString> &loadedFrom, const JoinableLoad &running,
                                   QCoro::Task<void> (AppModel::*load)());

    QCoro::Task<bool> shouldCopyPrivateKey(QString keyName);
    [[nodiscard]] static QString privateKeyCopyNotification(int clearSeconds);
    void scheduleAutoConfigReachabilityCheckIfNeeded();
    // The Host block a typed target is saved as, its alias checked; none when nothing is to be
    // saved (a Host block, no alias, read-only mode).
    [[nodiscard]] std::optional<SSHConfigHostSaveRequest> hostBlockToSave(const SSHRemoteDestination &destination) const;
    // Appends the block unless the config on disk names its alias; nothing without a block.
    // Returns what the operation's notice ends with: empty, or that the alias has a block already.
    QCoro::Task<QString> saveHostBlockUnlessNamed(std::optional<SSHConfigHostSaveRequest> block);

    // The status of the path, checked off the main thread; absent when the model went away.
    QCoro::Task<std::optional<ExternalToolStatus>> checkSSHKeygen(QString path);

    AppTab selectedTab_ = AppTab::keys;
    QString sshDirectoryPath_;
    QString sshKeygenPath_;
    SSHConfigHostPropertyIndentation hostPropertyIndentation_ = SSHConfigHostPropertyIndentation::fourSpaces;
    qint64 configBackupLimit_ = 0;
    bool isReadOnlyModeEnabled_ = false;
    bool isMinimizeToMenuBarEnabled_ = false;
    ExternalToolStatus sshKeygenStatus_ = ExternalToolStatus::missing({});
    KeyList keyList_;
    ConfigList configList_;
    KnownHostsList knownHostsList_;
    QSet<QString> loadedAgentFingerprints_;
    bool isCheckingConfigHosts_ = false;
    bool isChangingSSHDirectory_ = false;
    std::optional<AppNotification> notification_;
    // The latest few: a failure is asked about as soon as its operation ends.
    QList<std::exception_ptr> reportedFailures_;
    QHash<QString, SSHConfigHostReachabilityStatus> configHostStatuses_;
    bool canRevealSSHDirectoryInFinder_ = false;

    std::shared_ptr<SSHKeyStorageManaging> keyStorage_;
    std::shared_ptr<SSHConfigStorageManaging> configStorage_;
    std::shared_ptr<SSHKnownHostsStorageManaging> knownHostsStorage_;
    std::shared_ptr<SSHAgentManaging> agentService_;
    std::shared_ptr<SSHHostReachabilityChecking> hostReachabilityChecker_;
    std::shared_ptr<SSHKeyActionHandling> keyActions_;
    std::shared_ptr<AppPreferencesManaging> preferences_;
    std::shared_ptr<const SSHWorkspaceValidating> workspaceValidator_;
    std::shared_ptr<const ExternalToolValidating> externalToolValidator_;
    std::shared_ptr<const SSHHostRemoteActionHandling> remoteActuator_;
    std::shared_ptr<PrivateKeyCopyConfirming> privateKeyCopyConfirmer_;

    qint64 activeDirectoryChangeCount_ = 0;
    bool isPrivateKeyCopyConfirmationSuppressed_ = false;
    // Counted apart: a re-check must not drop the user's change of the path.
    qint64 sshKeygenChangeGeneration_ = 0;
    qint64 sshKeygenRefreshGeneration_ = 0;
    ConfigHostReachabilityRuns reachabilityRuns_;
};

template<typename Operation>
void AppModel::startOnNextTurn(Operation operation)
{
    QTimer::singleShot(0, this, [operation = std::move(operation)]() mutable { runDetached(operation()); });
}

} // namespace velmora
