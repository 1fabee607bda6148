/*
 * Holds the application's state: three workspace lists (keys with two sources, config entries,
 * known hosts), the settings read from preferences, and the services taken from the dependencies.
 * The constructor builds live dependencies when none are given and copies each service pointer
 * into a member. It then reads the stored settings, assigns the initial keys and config entries
 * and selects the first of each. Last, it re-announces the lists' signals under the model's own
 * names and starts a background ssh-keygen check. Setters go through assign, so a change signal
 * goes out only when the stored value changed; preference setters also write each value back
 * through preferences_.
 */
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

// The search text is prepared into a FuzzyQuery once, before every item is tried against it.
template<typename Item, typename Matches>
auto fuzzySearch(Matches matches)
{
    // The returned factory prepares the search text into one shared FuzzyQuery and captures it in
    // the predicate, so each item is matched against the prepared query. The shared pointer lets
    // the std::function be copied without preparing the query again.
    return [matches](const QString &text) {
        return std::function<bool(const Item &)>(
            [query = std::make_shared<const text::FuzzyQuery>(text), matches](const Item &item) {
                return matches(*query, item);
            });
    };
}

template<typename Item, typename Order>
auto sortRule()
{
    // Adapts sortedPositions to the list's sort hook; the list passes in the items, the chosen
    // order and its SortKeyCache.
    return [](const QList<Item> &items, Order order, SortKeyCache &keys) { return sortedPositions(items, order, keys); };
}

std::optional<QString> firstID(const auto &items)
{
    // An empty list gives nullopt, so the selection is cleared; otherwise the first item's itemID
    // is returned.
    return items.isEmpty() ? std::nullopt : std::optional<QString>(itemID(items.first()));
}

} // namespace

AppModel::AppModel(QList<SSHKeyItem> keys, QList<SSHConfigEntry> configEntries, std::optional<SSHKeyStore> keyStore,
                   std::optional<AppModelDependencies> dependencies, QObject *parent)
    : QObject(parent)
    , keyList_(SSHKeySortOrder::createdDescending,
               { .search = fuzzySearch<SSHKeyItem>([](const text::FuzzyQuery &query,
                                                      const SSHKeyItem &key) { return query.matches(key.name); }),
                 .sort = sortRule<SSHKeyItem, SSHKeySortOrder>(),
                 .keepsFileOrder = false,
                 .sources = 2 })
    , configList_(SSHConfigSortOrder::original,
                  { .search = fuzzySearch<SSHConfigEntry>([](const text::FuzzyQuery &query, const SSHConfigEntry &entry) {
                        // Config entries match through SSHConfigEntry::fuzzyMatches, using the
                        // query that fuzzySearch prepared once.
                        return SSHConfigEntry::fuzzyMatches(query, entry);
                    }),
                    .sort = sortRule<SSHConfigEntry, SSHConfigSortOrder>() })
    , knownHostsList_(SSHKnownHostSortOrder::original,
                      { .search =
                            [](const QString &text) {
                                // Known hosts do not go through fuzzySearch: the raw text is
                                // captured and handed to fuzzyMatches for each entry, so no
                                // FuzzyQuery is prepared here.
                                return std::function<bool(const SSHKnownHostEntry &)>(
                                    [text](const SSHKnownHostEntry &entry) {
                                        return SSHKnownHostEntry::fuzzyMatches(text, entry);
                                    });
                            },
                        .sort = sortRule<SSHKnownHostEntry, SSHKnownHostSortOrder>() })
{
    // Supplied dependencies win, and the keyStore argument is then unused. Without them, live ones
    // are built, over a FileSystem key store with the preferences' ssh-keygen path if no store was
    // given either.
    if (!dependencies) {
        if (!keyStore)
            keyStore.emplace(std::make_shared<const FileSystem>(), AppPreferences().sshKeygenPath());
        dependencies = AppModelDependencies::live(*keyStore, std::make_shared<AppPreferences>());
    }

    // From here on the model uses only these members, never the dependencies object.
    keyStorage_ = dependencies->keyStorage;
    configStorage_ = dependencies->configStorage;
    knownHostsStorage_ = dependencies->knownHostsStorage;
    agentService_ = dependencies->agentService;
    hostReachabilityChecker_ = dependencies->hostReachabilityChecker;
    keyActions_ = dependencies->keyActions;
    // What the desktop reports after an action returned; nothing once this model is gone.
    keyActions_->setFailureReporter([model = QPointer<AppModel>(this)](const QString &message) {
        // The QPointer turns null once the model is destroyed, so a failure reported after that is
        // dropped rather than sent to a deleted object.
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

    // The initial lists are assigned before any selection, because firstID reads them below.
    assignKeyInventory(std::move(keys), {});
    assignConfigEntries(std::move(configEntries));
    // Uses the same test as refreshCanRevealSSHDirectory, but stores the result directly with no
    // change signal.
    canRevealSSHDirectoryInFinder_ = QFileInfo(SSHWorkspacePath::normalizeDirectoryPath(sshDirectoryPath_)).isDir();

    // Only keys and config entries get a first selection here; the known-hosts list starts with
    // none.
    setSelectedKeyID(firstID(this->keys()));
    setSelectedConfigEntryID(firstID(this->configEntries()));
    // Connected only after the assignments and selections above, so those changes are not
    // re-announced under the model's names.
    forwardListSignals();

    // The check is started and not awaited, so the constructor returns before it ends.
    runDetached(refreshSSHKeygenStatus());
}

AppModel::~AppModel() = default;

// The change signal goes out only when storeObserved returns true for the new value; setters built
// on this emit nothing when it returns false.
template<typename T>
void AppModel::assign(T &field, T value, void (AppModel::*changed)())
{
    if (storeObserved(field, std::move(value)))
        emit(this->*changed)();
}

void AppModel::setSelectedTab(AppTab tab) { assign(selectedTab_, tab, &AppModel::selectedTabChanged); }

// The reveal flag is recomputed on every call, even when the path is unchanged. Nothing is written
// to preferences here.
void AppModel::setSSHDirectoryPath(QString path)
{
    assign(sshDirectoryPath_, std::move(path), &AppModel::sshDirectoryPathChanged);
    refreshCanRevealSSHDirectory();
}

// Unlike the preference setters below, this stores and announces the path without writing it back.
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

// The preference is written on every call, whether or not assign found a change.
void AppModel::setHostPropertyIndentation(SSHConfigHostPropertyIndentation indentation)
{
    assign(hostPropertyIndentation_, indentation, &AppModel::hostPropertyIndentationChanged);
    preferences_->setHostPropertyIndentation(indentation);
}

// An out-of-range value is first stored and announced, then the nested call stores and announces
// the clamped one. Both calls then write the clamped field to preferences. Nesting stops once
// clamped returns the value unchanged.
void AppModel::setConfigBackupLimit(qint64 limit)
{
    assign(configBackupLimit_, limit, &AppModel::configBackupLimitChanged);
    const qint64 clamped = SSHConfigBackupLimit::clamped(configBackupLimit_);
    if (clamped != configBackupLimit_)
        setConfigBackupLimit(clamped);
    preferences_->setConfigBackupLimit(configBackupLimit_);
}

// The argument itself is written to preferences on each call, after the model field is updated.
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

// otherKeys shows the other-key source; every other kind shows the pair source.
void AppModel::setSelectedKeyList(SSHKeyListKind kind)
{
    keyList_.setShownSource(kind == SSHKeyListKind::otherKeys ? otherKeySource : pairSource);
}

// Names has one pointer per model signal, and a null pointer leaves that list signal unforwarded.
void AppModel::forwardListSignals()
{
    // What each list announces, under the model's names for it.
    struct Names {
        void (AppModel::*sorted)();
        void (AppModel::*fileOrder)();
        void (AppModel::*sortOrder)();
        void (AppModel::*searchText)();
        void (AppModel::*displayed)();
        void (AppModel::*selectedID)();
        void (AppModel::*selected)();
        void (AppModel::*operationCount)();
        void (AppModel::*loading)();
        void (AppModel::*errorMessage)();
        void (AppModel::*fileMissing)();
        void (AppModel::*loadedDirectoryPath)();
    };
    const auto forward = [this](WorkspaceListBase &list, const Names &names) {
        // Connects the list's signal straight to the model's signal, so the model re-emits it with
        // nothing in between.
        const auto pass = [&](void (WorkspaceListBase::*signal)(), void (AppModel::*name)()) {
            if (name)
                connect(&list, signal, this, name);
        };
        pass(&WorkspaceListBase::fileOrderChanged, names.fileOrder);
        pass(&WorkspaceListBase::sortOrderChanged, names.sortOrder);
        pass(&WorkspaceListBase::searchTextChanged, names.searchText);
        pass(&WorkspaceListBase::displayedChanged, names.displayed);
        pass(&WorkspaceListBase::selectedIDChanged, names.selectedID);
        pass(&WorkspaceListBase::selectedChanged, names.selected);
        pass(&WorkspaceListBase::activeOperationCountChanged, names.operationCount);
        pass(&WorkspaceListBase::isLoadingChanged, names.loading);
        pass(&WorkspaceListBase::errorMessageChanged, names.errorMessage);
        pass(&WorkspaceListBase::isFileMissingChanged, names.fileMissing);
        pass(&WorkspaceListBase::loadedDirectoryPathChanged, names.loadedDirectoryPath);
        // itemsChanged carries a source index, unlike the no-argument signals pass takes, so it is
        // connected on its own.
        if (names.sorted)
            connect(&list, &WorkspaceListBase::itemsChanged, this, names.sorted);
    };
    // Keys leave sorted, fileOrder and fileMissing unforwarded; their itemsChanged is split by
    // source just below.
    forward(keyList_, { nullptr, nullptr, &AppModel::keySortOrderChanged, &AppModel::searchTextChanged,
                        &AppModel::displayedKeysChanged, &AppModel::selectedKeyIDChanged, &AppModel::selectedKeyChanged,
                        &AppModel::activeKeyOperationCountChanged, &AppModel::isLoadingKeysChanged,
                        &AppModel::keyErrorMessageChanged, nullptr, &AppModel::loadedKeysDirectoryPathChanged });
    connect(&keyList_, &WorkspaceListBase::itemsChanged, this,
            [this](int source) {
                if (source == otherKeySource)
                    emit otherKeysChanged();
                else
                    emit keysChanged();
            });
    connect(&keyList_, &WorkspaceListBase::shownSourceChanged, this, &AppModel::selectedKeyListChanged);
    // Config entries and known hosts forward all twelve signals, itemsChanged among them.
    forward(configList_, { &AppModel::configEntriesChanged, &AppModel::originalConfigEntriesChanged,
                           &AppModel::configSortOrderChanged, &AppModel::configSearchTextChanged,
                           &AppModel::displayedConfigEntriesChanged, &AppModel::selectedConfigEntryIDChanged,
                           &AppModel::selectedConfigEntryChanged, &AppModel::activeConfigOperationCountChanged,
                           &AppModel::isLoadingConfigChanged, &AppModel::configErrorMessageChanged,
                           &AppModel::isConfigFileMissingChanged, &AppModel::loadedConfigDirectoryPathChanged });
    forward(knownHostsList_,
            { &AppModel::knownHostEntriesChanged, &AppModel::originalKnownHostEntriesChanged,
              &AppModel::knownHostsSortOrderChanged, &AppModel::knownHostsSearchTextChanged,
              &AppModel::displayedKnownHostEntriesChanged, &AppModel::selectedKnownHostEntryIDChanged,
              &AppModel::selectedKnownHostEntryChanged, &AppModel::activeKnownHostsOperationCountChanged,
              &AppModel::isLoadingKnownHostsChanged, &AppModel::knownHostsErrorMessageChanged,
              &AppModel::isKnownHostsFileMissingChanged, &AppModel::loadedKnownHostsDirectoryPathChanged });
}

void AppModel::setLoadedAgentFingerprints(QSet<QString> fingerprints)
{
    assign(loadedAgentFingerprints_, std::move(fingerprints), &AppModel::loadedAgentFingerprintsChanged);
}

void AppModel::setCheckingConfigHosts(bool checking)
{
    assign(isCheckingConfigHosts_, checking, &AppModel::isCheckingConfigHostsChanged);
}

void AppModel::setNotification(std::optional<AppNotification> notification)
{
    assign(notification_, std::move(notification), &AppModel::notificationChanged);
}

void AppModel::setConfigHostStatuses(QHash<QString, SSHConfigHostReachabilityStatus> statuses)
{
    assign(configHostStatuses_, std::move(statuses), &AppModel::configHostStatusesChanged);
}

// The counter is floored at 0, and the flag is true while it is above 0. For example, with a count
// of 1 and a step of -1, the count becomes 0 and the flag false; a further -1 leaves 0 and false.
void AppModel::stepBusyCounter(qint64 &counter, void (AppModel::*counterChanged)(), bool &flag,
                               void (AppModel::*flagChanged)(), qint64 step)
{
    assign(counter, std::max<qint64>(counter + step, 0), counterChanged);
    assign(flag, counter > 0, flagChanged);
}

void AppModel::beginDirectoryChange()
{
    // Each begin should be matched by one endDirectoryChange; isChangingSSHDirectory stays true
    // until the count returns to 0.
    stepBusyCounter(activeDirectoryChangeCount_, &AppModel::activeDirectoryChangeCountChanged, isChangingSSHDirectory_,
                    &AppModel::isChangingSSHDirectoryChanged, +1);
}

void AppModel::endDirectoryChange()
{
    // An end with no matching begin is absorbed by the floor at 0.
    stepBusyCounter(activeDirectoryChangeCount_, &AppModel::activeDirectoryChangeCountChanged, isChangingSSHDirectory_,
                    &AppModel::isChangingSSHDirectoryChanged, -1);
}

void AppModel::refreshCanRevealSSHDirectory()
{
    // The path is normalized before the directory test; the signal goes out only when the answer
    // changes.
    assign(canRevealSSHDirectoryInFinder_, QFileInfo(SSHWorkspacePath::normalizeDirectoryPath(sshDirectoryPath_)).isDir(),
           &AppModel::canRevealSSHDirectoryChanged);
}

QList<SSHKeyItem> AppModel::recentKeys() const
{
    // Both key lists are merged and sorted newest-created first. mid(0, 10) keeps at most ten and
    // returns all of them when there are fewer.
    QList<SSHKeyItem> recent = sortedBy(keys() + otherKeys(), SSHKeySortOrder::createdDescending);
    return recent.mid(0, 10);
}

QList<SSHConfigIdentityFileOption> AppModel::availableIdentityFileOptions() const
{
    return SSHConfigIdentityFileCatalog::options(keys(), otherKeys(), paths::homeDirectory());
}

bool AppModel::isKeyLoadedInAgent(const SSHKeyItem &key) const
{
    // Only fingerprints starting with "SHA256:" can count as loaded. An empty fingerprint or one
    // with another prefix gives false, even if the set holds it.
    return key.fingerprint.startsWith(QLatin1String("SHA256:")) && loadedAgentFingerprints_.contains(key.fingerprint);
}

// These four calls pass straight through to preferences_; the model keeps no copy and emits no
// signal for them.
int AppModel::clipboardClearSeconds() const { return preferences_->clipboardClearSeconds(); }

void AppModel::setClipboardClearSeconds(qint64 seconds) { preferences_->setClipboardClearSeconds(seconds); }

bool AppModel::confirmPrivateKeyCopy() const { return preferences_->confirmPrivateKeyCopy(); }

void AppModel::setConfirmPrivateKeyCopy(bool confirm) { preferences_->setConfirmPrivateKeyCopy(confirm); }

void AppModel::showNotification(const QString &message, AppNotificationKind kind)
{
    setNotification(AppNotification::make(message, kind));
}

// The failure is recorded after the notification, so isFailureReported finds it from then on.
void AppModel::showFailureNotice(const QString &message, std::exception_ptr failure)
{
    showNotification(message, AppNotificationKind::danger);
    markFailureReported(std::move(failure));
}

void AppModel::markFailureReported(std::exception_ptr failure)
{
    // Holds at most 16 failures. At 16 the oldest is dropped before appending, so after 17 reports
    // the first one is no longer found. Reporting the same failure again adds a second entry.
    constexpr qsizetype kept = 16;
    if (reportedFailures_.size() == kept)
        reportedFailures_.removeFirst();
    reportedFailures_.append(std::move(failure));
}

// A null exception pointer always gives false.
bool AppModel::isFailureReported(const std::exception_ptr &failure) const
{
    // A rethrown failure is the same exception object all the way up.
    return failure && reportedFailures_.contains(failure);
}

void AppModel::rejectReadOnlyModeMutation()
{
    // Read-only refusals show as a warning, not as danger, with the message from
    // ReadOnlyModeRestrictionError.
    showNotification(ReadOnlyModeRestrictionError().notificationMessage(), AppNotificationKind::warning);
}

} // namespace velmora
