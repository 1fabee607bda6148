#include "AppModel.h"

#include "AppPreferences.h"
#include "common/FileSystem.h"
#include "common/Paths.h"
#include "common/TextRules.h"
#include "config/SSHWorkspacePath.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

// Texts are equal under canonical equivalence; everything else by its own equality.
bool isSameValue(const QString &a, const QString &b) { return text::canonicallyEqual(a, b); }

bool isSameValue(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || text::canonicallyEqual(*a, *b));
}

template<typename T>
bool isSameValue(const T &a, const T &b)
{
    return a == b;
}

template<typename T>
std::optional<T> itemWithID(const QList<T> &items, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(items.begin(), items.end(), [&](const T &item) { return text::canonicallyEqual(item.id, *id); });
    return found == items.end() ? std::nullopt : std::optional<T>(*found);
}

std::optional<QString> firstID(const auto &items)
{
    return items.isEmpty() ? std::nullopt : std::optional<QString>(items.first().id);
}

} // namespace

AppModel::AppModel(QList<SSHKeyItem> keys, QList<SSHConfigEntry> configEntries, std::optional<SSHKeyStore> keyStore,
                   std::optional<AppModelDependencies> dependencies, QObject *parent)
    : QObject(parent)
{
    if (!dependencies) {
        if (!keyStore)
            keyStore.emplace(std::make_shared<const FileSystem>(), AppPreferences().sshKeygenPath());
        dependencies = AppModelDependencies::live(*keyStore, std::make_shared<AppPreferences>());
    }

    keys_ = sortedBy(std::move(keys), SSHKeySortOrder::createdDescending);
    configEntries_ = sortedBy(configEntries, SSHConfigSortOrder::original);
    originalConfigEntries_ = std::move(configEntries);

    keyStorage_ = dependencies->keyStorage;
    configStorage_ = dependencies->configStorage;
    knownHostsStorage_ = dependencies->knownHostsStorage;
    agentService_ = dependencies->agentService;
    hostReachabilityChecker_ = dependencies->hostReachabilityChecker;
    keyActions_ = dependencies->keyActions;
    preferences_ = dependencies->preferences;
    workspaceValidator_ = dependencies->workspaceValidator;
    externalToolValidator_ = dependencies->externalToolValidator;
    remoteActuator_ = dependencies->remoteActuator;

    // Stored directly: nothing is written back while the settings are read.
    sshDirectoryPath_ = preferences_->sshDirectoryPath();
    sshKeygenPath_ = preferences_->sshKeygenPath();
    hostPropertyIndentation_ = preferences_->hostPropertyIndentation();
    configBackupLimit_ = preferences_->configBackupLimit();
    isReadOnlyModeEnabled_ = preferences_->isReadOnlyModeEnabled();
    isMinimizeToMenuBarEnabled_ = preferences_->isMinimizeToMenuBarEnabled();
    sshKeygenStatus_ = externalToolValidator_->status(ExternalTool::sshKeygen, preferences_->sshKeygenPath());

    setSelectedKeyID(firstID(keys_));
    setSelectedConfigEntryID(firstID(configEntries_));
}

AppModel::~AppModel() = default;

template<typename T>
void AppModel::assign(T &field, T value, void (AppModel::*changed)())
{
    const bool changes = !isSameValue(field, value);
    field = std::move(value);
    if (changes)
        emit(this->*changed)();
}

void AppModel::setSelectedTab(AppTab tab) { assign(selectedTab_, tab, &AppModel::selectedTabChanged); }

void AppModel::setSelectedKeyID(std::optional<QString> id)
{
    assign(selectedKeyID_, std::move(id), &AppModel::selectedKeyIDChanged);
}

void AppModel::setSelectedConfigEntryID(std::optional<QString> id)
{
    assign(selectedConfigEntryID_, std::move(id), &AppModel::selectedConfigEntryIDChanged);
}

void AppModel::setSelectedKnownHostEntryID(std::optional<QString> id)
{
    assign(selectedKnownHostEntryID_, std::move(id), &AppModel::selectedKnownHostEntryIDChanged);
}

void AppModel::setSSHDirectoryPath(QString path)
{
    assign(sshDirectoryPath_, std::move(path), &AppModel::sshDirectoryPathChanged);
}

void AppModel::assignSSHKeygenPath(QString path)
{
    assign(sshKeygenPath_, std::move(path), &AppModel::sshKeygenPathChanged);
}

void AppModel::setSSHKeygenStatus(ExternalToolStatus status)
{
    // A fresh check is news even when it finds the same.
    sshKeygenStatus_ = std::move(status);
    emit sshKeygenStatusChanged();
}

void AppModel::setHostPropertyIndentation(SSHConfigHostPropertyIndentation indentation)
{
    assign(hostPropertyIndentation_, indentation, &AppModel::hostPropertyIndentationChanged);
    preferences_->setHostPropertyIndentation(indentation);
}

void AppModel::setConfigBackupLimit(qint64 limit)
{
    assign(configBackupLimit_, limit, &AppModel::configBackupLimitChanged);
    const qint64 clamped = SSHConfigBackupLimit::clamped(configBackupLimit_);
    if (clamped != configBackupLimit_)
        setConfigBackupLimit(clamped);
    preferences_->setConfigBackupLimit(configBackupLimit_);
}

void AppModel::setReadOnlyModeEnabled(bool enabled)
{
    assign(isReadOnlyModeEnabled_, enabled, &AppModel::isReadOnlyModeEnabledChanged);
    preferences_->setReadOnlyModeEnabled(enabled);
}

void AppModel::setMinimizeToMenuBarEnabled(bool enabled)
{
    assign(isMinimizeToMenuBarEnabled_, enabled, &AppModel::isMinimizeToMenuBarEnabledChanged);
    preferences_->setMinimizeToMenuBarEnabled(enabled);
}

void AppModel::setKeys(QList<SSHKeyItem> keys) { assign(keys_, std::move(keys), &AppModel::keysChanged); }

void AppModel::setOtherKeys(QList<SSHKeyItem> keys) { assign(otherKeys_, std::move(keys), &AppModel::otherKeysChanged); }

void AppModel::setSelectedKeyList(SSHKeyListKind kind)
{
    assign(selectedKeyList_, kind, &AppModel::selectedKeyListChanged);
    selectDisplayedKey(selectedKeyID_);
}

void AppModel::setSearchText(QString text) { assign(searchText_, std::move(text), &AppModel::searchTextChanged); }

void AppModel::setKeySortOrder(SSHKeySortOrder order)
{
    assign(keySortOrder_, order, &AppModel::keySortOrderChanged);
    setKeys(sortedBy(keys_, order));
    setOtherKeys(sortedBy(otherKeys_, order));
}

void AppModel::setConfigSearchText(QString text)
{
    assign(configSearchText_, std::move(text), &AppModel::configSearchTextChanged);
}

void AppModel::setConfigEntries(QList<SSHConfigEntry> entries)
{
    assign(configEntries_, std::move(entries), &AppModel::configEntriesChanged);
}

void AppModel::setOriginalConfigEntries(QList<SSHConfigEntry> entries)
{
    assign(originalConfigEntries_, std::move(entries), &AppModel::originalConfigEntriesChanged);
}

void AppModel::setConfigSortOrder(SSHConfigSortOrder order)
{
    assign(configSortOrder_, order, &AppModel::configSortOrderChanged);
    setConfigEntries(sortedBy(originalConfigEntries_, order));
}

void AppModel::setKnownHostsSearchText(QString text)
{
    assign(knownHostsSearchText_, std::move(text), &AppModel::knownHostsSearchTextChanged);
}

void AppModel::setKnownHostEntries(QList<SSHKnownHostEntry> entries)
{
    assign(knownHostEntries_, std::move(entries), &AppModel::knownHostEntriesChanged);
}

void AppModel::setOriginalKnownHostEntries(QList<SSHKnownHostEntry> entries)
{
    assign(originalKnownHostEntries_, std::move(entries), &AppModel::originalKnownHostEntriesChanged);
}

void AppModel::setKnownHostsSortOrder(SSHKnownHostSortOrder order)
{
    assign(knownHostsSortOrder_, order, &AppModel::knownHostsSortOrderChanged);
    setKnownHostEntries(sortedBy(originalKnownHostEntries_, order));
}

void AppModel::setLoadedAgentFingerprints(QSet<QString> fingerprints)
{
    assign(loadedAgentFingerprints_, std::move(fingerprints), &AppModel::loadedAgentFingerprintsChanged);
}

void AppModel::setKeyErrorMessage(std::optional<QString> message)
{
    assign(keyErrorMessage_, std::move(message), &AppModel::keyErrorMessageChanged);
}

void AppModel::setConfigErrorMessage(std::optional<QString> message)
{
    assign(configErrorMessage_, std::move(message), &AppModel::configErrorMessageChanged);
}

void AppModel::setConfigFileMissing(bool missing)
{
    assign(isConfigFileMissing_, missing, &AppModel::isConfigFileMissingChanged);
}

void AppModel::setCheckingConfigHosts(bool checking)
{
    assign(isCheckingConfigHosts_, checking, &AppModel::isCheckingConfigHostsChanged);
}

void AppModel::setKnownHostsErrorMessage(std::optional<QString> message)
{
    assign(knownHostsErrorMessage_, std::move(message), &AppModel::knownHostsErrorMessageChanged);
}

void AppModel::setKnownHostsFileMissing(bool missing)
{
    assign(isKnownHostsFileMissing_, missing, &AppModel::isKnownHostsFileMissingChanged);
}

void AppModel::setNotification(std::optional<AppNotification> notification)
{
    assign(notification_, std::move(notification), &AppModel::notificationChanged);
}

void AppModel::setConfigHostStatuses(QHash<QString, SSHConfigHostReachabilityStatus> statuses)
{
    assign(configHostStatuses_, std::move(statuses), &AppModel::configHostStatusesChanged);
}

void AppModel::setLoadedKeysDirectoryPath(std::optional<QString> path)
{
    assign(loadedKeysDirectoryPath_, std::move(path), &AppModel::loadedKeysDirectoryPathChanged);
}

void AppModel::setLoadedConfigDirectoryPath(std::optional<QString> path)
{
    assign(loadedConfigDirectoryPath_, std::move(path), &AppModel::loadedConfigDirectoryPathChanged);
}

void AppModel::setLoadedKnownHostsDirectoryPath(std::optional<QString> path)
{
    assign(loadedKnownHostsDirectoryPath_, std::move(path), &AppModel::loadedKnownHostsDirectoryPathChanged);
}

void AppModel::stepBusyCounter(qint64 &counter, void (AppModel::*counterChanged)(), bool &flag,
                               void (AppModel::*flagChanged)(), qint64 step)
{
    assign(counter, std::max<qint64>(counter + step, 0), counterChanged);
    assign(flag, counter > 0, flagChanged);
}

void AppModel::beginKeyOperation()
{
    stepBusyCounter(activeKeyOperationCount_, &AppModel::activeKeyOperationCountChanged, isLoadingKeys_,
                    &AppModel::isLoadingKeysChanged, +1);
}

void AppModel::endKeyOperation()
{
    stepBusyCounter(activeKeyOperationCount_, &AppModel::activeKeyOperationCountChanged, isLoadingKeys_,
                    &AppModel::isLoadingKeysChanged, -1);
}

void AppModel::beginConfigOperation()
{
    stepBusyCounter(activeConfigOperationCount_, &AppModel::activeConfigOperationCountChanged, isLoadingConfig_,
                    &AppModel::isLoadingConfigChanged, +1);
}

void AppModel::endConfigOperation()
{
    stepBusyCounter(activeConfigOperationCount_, &AppModel::activeConfigOperationCountChanged, isLoadingConfig_,
                    &AppModel::isLoadingConfigChanged, -1);
}

void AppModel::beginKnownHostsOperation()
{
    stepBusyCounter(activeKnownHostsOperationCount_, &AppModel::activeKnownHostsOperationCountChanged,
                    isLoadingKnownHosts_, &AppModel::isLoadingKnownHostsChanged, +1);
}

void AppModel::endKnownHostsOperation()
{
    stepBusyCounter(activeKnownHostsOperationCount_, &AppModel::activeKnownHostsOperationCountChanged,
                    isLoadingKnownHosts_, &AppModel::isLoadingKnownHostsChanged, -1);
}

void AppModel::beginDirectoryChange()
{
    stepBusyCounter(activeDirectoryChangeCount_, &AppModel::activeDirectoryChangeCountChanged, isChangingSSHDirectory_,
                    &AppModel::isChangingSSHDirectoryChanged, +1);
}

void AppModel::endDirectoryChange()
{
    stepBusyCounter(activeDirectoryChangeCount_, &AppModel::activeDirectoryChangeCountChanged, isChangingSSHDirectory_,
                    &AppModel::isChangingSSHDirectoryChanged, -1);
}

QList<SSHKeyItem> AppModel::displayedKeys() const
{
    const QList<SSHKeyItem> &list = selectedKeyList_ == SSHKeyListKind::otherKeys ? otherKeys_ : keys_;
    if (searchText_.isEmpty())
        return list;
    QList<SSHKeyItem> shown;
    for (const SSHKeyItem &key : list) {
        if (text::fuzzyMatch(searchText_, key.name))
            shown.append(key);
    }
    return shown;
}

QList<SSHConfigEntry> AppModel::displayedConfigEntries() const
{
    if (configSearchText_.isEmpty())
        return configEntries_;
    QList<SSHConfigEntry> shown;
    for (const SSHConfigEntry &entry : configEntries_) {
        if (SSHConfigEntry::fuzzyMatches(configSearchText_, entry))
            shown.append(entry);
    }
    return shown;
}

QList<SSHKnownHostEntry> AppModel::displayedKnownHostEntries() const
{
    if (knownHostsSearchText_.isEmpty())
        return knownHostEntries_;
    QList<SSHKnownHostEntry> shown;
    for (const SSHKnownHostEntry &entry : knownHostEntries_) {
        if (SSHKnownHostEntry::fuzzyMatches(knownHostsSearchText_, entry))
            shown.append(entry);
    }
    return shown;
}

std::optional<SSHKeyItem> AppModel::selectedKey() const { return itemWithID(displayedKeys(), selectedKeyID_); }

std::optional<SSHConfigEntry> AppModel::selectedConfigEntry() const
{
    return itemWithID(displayedConfigEntries(), selectedConfigEntryID_);
}

std::optional<SSHKnownHostEntry> AppModel::selectedKnownHostEntry() const
{
    return itemWithID(displayedKnownHostEntries(), selectedKnownHostEntryID_);
}

void AppModel::selectDisplayedKey(const std::optional<QString> &keyID)
{
    const QList<SSHKeyItem> shown = displayedKeys();
    setSelectedKeyID(itemWithID(shown, keyID) ? keyID : firstID(shown));
}

QList<SSHKeyItem> AppModel::recentKeys() const
{
    QList<SSHKeyItem> recent = sortedBy(keys_ + otherKeys_, SSHKeySortOrder::createdDescending);
    return recent.mid(0, 10);
}

QList<SSHConfigIdentityFileOption> AppModel::availableIdentityFileOptions() const
{
    return SSHConfigIdentityFileCatalog::options(keys_, otherKeys_, paths::homeDirectory());
}

bool AppModel::canRevealSSHDirectoryInFinder() const
{
    return QFileInfo(SSHWorkspacePath::normalizeDirectoryPath(sshDirectoryPath_)).isDir();
}

bool AppModel::isKeyLoadedInAgent(const SSHKeyItem &key) const
{
    return key.fingerprint.startsWith(QLatin1String("SHA256:")) && loadedAgentFingerprints_.contains(key.fingerprint);
}

int AppModel::clipboardClearSeconds() const { return preferences_->clipboardClearSeconds(); }

void AppModel::setClipboardClearSeconds(qint64 seconds) { preferences_->setClipboardClearSeconds(seconds); }

bool AppModel::confirmPrivateKeyCopy() const { return preferences_->confirmPrivateKeyCopy(); }

void AppModel::setConfirmPrivateKeyCopy(bool confirm) { preferences_->setConfirmPrivateKeyCopy(confirm); }

void AppModel::showNotification(const QString &message, AppNotificationKind kind)
{
    setNotification(AppNotification::make(message, kind));
}

void AppModel::rejectReadOnlyModeMutation()
{
    showNotification(ReadOnlyModeRestrictionError().notificationMessage(), AppNotificationKind::warning);
}

} // namespace velmora
