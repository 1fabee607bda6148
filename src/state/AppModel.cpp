#include "AppModel.h"

#include "AppPreferences.h"
#include "ItemID.h"
#include "common/FileSystem.h"
#include "common/Paths.h"
#include "common/TextRules.h"
#include "config/SSHWorkspacePath.h"

#include <QFileInfo>
#include <QPointer>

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
    // Ids are nearly always the very text; the canonical comparison is only the fallback.
    auto found = std::find_if(items.begin(), items.end(), [&](const T &item) { return itemID(item) == *id; });
    if (found == items.end()) {
        const QString wanted = id->normalized(QString::NormalizationForm_D);
        found = std::find_if(items.begin(), items.end(), [&](const T &item) {
            return itemID(item).normalized(QString::NormalizationForm_D) == wanted;
        });
    }
    return found == items.end() ? std::nullopt : std::optional<T>(*found);
}

// The search text is prepared into a Query once, before every item is tried against it.
template<typename Query, typename T, typename Matches>
QList<T> filtered(const QList<T> &items, const QString &text, Matches matches)
{
    if (text.isEmpty())
        return items;
    const Query query(text);
    QList<T> shown;
    for (const T &item : items) {
        if (matches(query, item))
            shown.append(item);
    }
    return shown;
}

std::optional<QString> firstID(const auto &items)
{
    return items.isEmpty() ? std::nullopt : std::optional<QString>(itemID(items.first()));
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

    keyStorage_ = dependencies->keyStorage;
    configStorage_ = dependencies->configStorage;
    knownHostsStorage_ = dependencies->knownHostsStorage;
    agentService_ = dependencies->agentService;
    hostReachabilityChecker_ = dependencies->hostReachabilityChecker;
    keyActions_ = dependencies->keyActions;
    // What the desktop reports after an action returned; nothing once this model is gone.
    keyActions_->setFailureReporter([model = QPointer<AppModel>(this)](const QString &message) {
        if (model)
            model->showNotification(message, AppNotificationKind::danger);
    });
    preferences_ = dependencies->preferences;
    workspaceValidator_ = dependencies->workspaceValidator;
    externalToolValidator_ = dependencies->externalToolValidator;
    remoteActuator_ = dependencies->remoteActuator;
    privateKeyCopyConfirmer_ = dependencies->privateKeyCopyConfirmer;

    // Stored directly: nothing is written back while the settings are read.
    sshDirectoryPath_ = preferences_->sshDirectoryPath();
    sshKeygenPath_ = preferences_->sshKeygenPath();
    hostPropertyIndentation_ = preferences_->hostPropertyIndentation();
    configBackupLimit_ = preferences_->configBackupLimit();
    isReadOnlyModeEnabled_ = preferences_->isReadOnlyModeEnabled();
    isMinimizeToMenuBarEnabled_ = preferences_->isMinimizeToMenuBarEnabled();
    // Until the background check ends: the usual case, so that no warning flashes at start.
    sshKeygenStatus_ = ExternalToolStatus::available(sshKeygenPath_);

    keys_ = sortedBy(std::move(keys), SSHKeySortOrder::createdDescending);
    configEntries_ = sortedBy(configEntries, SSHConfigSortOrder::original);
    originalConfigEntries_ = std::move(configEntries);
    displayedKeys_ = keys_;
    displayedConfigEntries_ = configEntries_;
    canRevealSSHDirectoryInFinder_ = QFileInfo(SSHWorkspacePath::normalizeDirectoryPath(sshDirectoryPath_)).isDir();

    setSelectedKeyID(firstID(keys_));
    setSelectedConfigEntryID(firstID(configEntries_));

    runDetached(refreshSSHKeygenStatus());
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
    refreshSelectedKey();
}

void AppModel::setSelectedConfigEntryID(std::optional<QString> id)
{
    assign(selectedConfigEntryID_, std::move(id), &AppModel::selectedConfigEntryIDChanged);
    refreshSelectedConfigEntry();
}

void AppModel::setSelectedKnownHostEntryID(std::optional<QString> id)
{
    assign(selectedKnownHostEntryID_, std::move(id), &AppModel::selectedKnownHostEntryIDChanged);
    refreshSelectedKnownHostEntry();
}

void AppModel::setSSHDirectoryPath(QString path)
{
    assign(sshDirectoryPath_, std::move(path), &AppModel::sshDirectoryPathChanged);
    refreshCanRevealSSHDirectory();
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

void AppModel::setKeys(QList<SSHKeyItem> keys)
{
    assign(keys_, std::move(keys), &AppModel::keysChanged);
    refreshDisplayedKeys();
    refreshSelectedKey();
}

void AppModel::setOtherKeys(QList<SSHKeyItem> keys)
{
    assign(otherKeys_, std::move(keys), &AppModel::otherKeysChanged);
    refreshDisplayedKeys();
    refreshSelectedKey();
}

void AppModel::assignKeyInventory(QList<SSHKeyItem> pairs, QList<SSHKeyItem> others)
{
    assign(keys_, std::move(pairs), &AppModel::keysChanged);
    assign(otherKeys_, std::move(others), &AppModel::otherKeysChanged);
    refreshDisplayedKeys();
    refreshSelectedKey();
}

void AppModel::setSelectedKeyList(SSHKeyListKind kind)
{
    assign(selectedKeyList_, kind, &AppModel::selectedKeyListChanged);
    refreshDisplayedKeys();
    selectDisplayedKey(selectedKeyID_);
}

void AppModel::setSearchText(QString text)
{
    assign(searchText_, std::move(text), &AppModel::searchTextChanged);
    refreshDisplayedKeys();
    refreshSelectedKey();
}

void AppModel::setKeySortOrder(SSHKeySortOrder order)
{
    assign(keySortOrder_, order, &AppModel::keySortOrderChanged);
    assignKeyInventory(sortedBy(keys_, order), sortedBy(otherKeys_, order));
}

void AppModel::setConfigSearchText(QString text)
{
    assign(configSearchText_, std::move(text), &AppModel::configSearchTextChanged);
    refreshDisplayedConfigEntries();
    refreshSelectedConfigEntry();
}

void AppModel::setConfigEntries(QList<SSHConfigEntry> entries)
{
    assign(configEntries_, std::move(entries), &AppModel::configEntriesChanged);
    refreshDisplayedConfigEntries();
    refreshSelectedConfigEntry();
}

void AppModel::setOriginalConfigEntries(QList<SSHConfigEntry> entries)
{
    assign(originalConfigEntries_, std::move(entries), &AppModel::originalConfigEntriesChanged);
}

void AppModel::assignConfigEntries(QList<SSHConfigEntry> fileOrder)
{
    setOriginalConfigEntries(fileOrder);
    setConfigEntries(sortedConfigEntries(std::move(fileOrder)));
}

void AppModel::setConfigSortOrder(SSHConfigSortOrder order)
{
    assign(configSortOrder_, order, &AppModel::configSortOrderChanged);
    setConfigEntries(sortedBy(originalConfigEntries_, order));
}

void AppModel::setKnownHostsSearchText(QString text)
{
    assign(knownHostsSearchText_, std::move(text), &AppModel::knownHostsSearchTextChanged);
    refreshDisplayedKnownHostEntries();
    refreshSelectedKnownHostEntry();
}

void AppModel::setKnownHostEntries(QList<SSHKnownHostEntry> entries)
{
    assign(knownHostEntries_, std::move(entries), &AppModel::knownHostEntriesChanged);
    refreshDisplayedKnownHostEntries();
    refreshSelectedKnownHostEntry();
}

void AppModel::setOriginalKnownHostEntries(QList<SSHKnownHostEntry> entries)
{
    assign(originalKnownHostEntries_, std::move(entries), &AppModel::originalKnownHostEntriesChanged);
}

void AppModel::assignKnownHostEntries(QList<SSHKnownHostEntry> fileOrder)
{
    setOriginalKnownHostEntries(fileOrder);
    setKnownHostEntries(sortedBy(std::move(fileOrder), knownHostsSortOrder_));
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

void AppModel::refreshDisplayedKeys()
{
    const QList<SSHKeyItem> &list = selectedKeyList_ == SSHKeyListKind::otherKeys ? otherKeys_ : keys_;
    assign(displayedKeys_,
           filtered<text::FuzzyQuery>(list, searchText_,
                                      [](const text::FuzzyQuery &query, const SSHKeyItem &key) {
                                          return query.matches(key.name);
                                      }),
           &AppModel::displayedKeysChanged);
}

void AppModel::refreshSelectedKey()
{
    assign(selectedKey_, itemWithID(displayedKeys_, selectedKeyID_), &AppModel::selectedKeyChanged);
}

void AppModel::refreshDisplayedConfigEntries()
{
    assign(displayedConfigEntries_,
           filtered<text::FuzzyQuery>(configEntries_, configSearchText_,
                                      [](const text::FuzzyQuery &query, const SSHConfigEntry &entry) {
                                          return SSHConfigEntry::fuzzyMatches(query, entry);
                                      }),
           &AppModel::displayedConfigEntriesChanged);
}

void AppModel::refreshSelectedConfigEntry()
{
    assign(selectedConfigEntry_, itemWithID(displayedConfigEntries_, selectedConfigEntryID_),
           &AppModel::selectedConfigEntryChanged);
}

void AppModel::refreshDisplayedKnownHostEntries()
{
    assign(displayedKnownHostEntries_,
           filtered<QString>(knownHostEntries_, knownHostsSearchText_, &SSHKnownHostEntry::fuzzyMatches),
           &AppModel::displayedKnownHostEntriesChanged);
}

void AppModel::refreshSelectedKnownHostEntry()
{
    assign(selectedKnownHostEntry_, itemWithID(displayedKnownHostEntries_, selectedKnownHostEntryID_),
           &AppModel::selectedKnownHostEntryChanged);
}

void AppModel::refreshCanRevealSSHDirectory()
{
    assign(canRevealSSHDirectoryInFinder_, QFileInfo(SSHWorkspacePath::normalizeDirectoryPath(sshDirectoryPath_)).isDir(),
           &AppModel::canRevealSSHDirectoryChanged);
}

void AppModel::selectDisplayedKey(const std::optional<QString> &keyID)
{
    setSelectedKeyID(itemWithID(displayedKeys_, keyID) ? keyID : firstID(displayedKeys_));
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
