/*
 * Builds test doubles for every service AppModel depends on and gathers them in FakeServices,
 * whose dependencies() hands the model the same shared_ptrs the test keeps, so both act on one set
 * of fakes. Asynchronous fakes forward to FakeMethods in a Calls struct; forEachMethod lets
 * answerEverything and failingServices set every method of a service at once. The log is declared
 * first in each holder because later member initializers bind references to it.
 * FakeExternalToolValidator is guarded by a mutex and a condition variable because the model calls
 * it from a worker thread. The free functions at the end build small key, config and known-hosts
 * values with ids derived from their arguments.
 */
#pragma once

// Fakes of every service the application model uses, for model tests.
//
// FakeServices holds one of each, all writing to one CallLog. Asynchronous methods are
// FakeMethods (Gate.h): their calls wait until the test settles them, in any order, through
// `calls`, e.g. fakes.keyStorage->calls.loadKeys[0].gate.resolve(inventory). Synchronous services
// answer at once from the plain fields a test may set, and log their calls too. To fake a new
// method: add a FakeMethod to the service's Calls (named "<service>.<method>") and forward the
// override to it.

#include "AppModelDependencies.h"
#include "AppPreferences.h"
#include "Gate.h"
#include "MemorySettingsStore.h"
#include "config/SSHWorkspacePath.h"

#include <QDateTime>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>
#include <memory>
#include <mutex>
#include <ostream>

namespace velmora {

// A destination in a failure message: the Host line, or the target with its port and alias.
inline void PrintTo(const SSHRemoteDestination &destination, std::ostream *out)
{
    // A destination backed by a Host block prints only that block's host and returns early.
    if (const SSHConfigEntry *entry = destination.hostBlockEntry()) {
        *out << "Host block " << entry->host().toStdString();
        return;
    }
    // Otherwise the typed target is dereferenced without a check, so a destination must hold one
    // of the two forms.
    const SSHRemoteDestination::TypedTarget &typed = *destination.typed();
    *out << "target " << typed.target.toStdString() << " port " << typed.port << " alias "
         << typed.hostAlias.value_or("(none)").toStdString();
}

} // namespace velmora

namespace velmora::test {

// Each override passes its arguments to the FakeMethod of the same name and returns that method's
// task, so no result exists until the test settles the call.
class FakeKeyStorage final : public SSHKeyStorageManaging {
public:
    struct Calls {
        // The log is declared before the FakeMethods because their default initializers bind to
        // it, and members are initialized in declaration order.
        CallLog &log;
        FakeMethod<void, QString> updateSSHKeygenPath { log, "keyStorage.updateSSHKeygenPath" };
        FakeMethod<SSHKeyInventory, QString> loadKeys { log, "keyStorage.loadKeys" };
        FakeMethod<QString, SSHKeyItem> publicKeyContents { log, "keyStorage.publicKeyContents" };
        FakeMethod<QString, SSHKeyItem> privateKeyContents { log, "keyStorage.privateKeyContents" };
        FakeMethod<void, SSHKeyItem> deleteKey { log, "keyStorage.deleteKey" };
        FakeMethod<void, SSHKeyItem, QString> updateComment { log, "keyStorage.updateComment" };
        FakeMethod<void, SSHKeyItem, QString, QString> changePassphrase { log, "keyStorage.changePassphrase" };
        FakeMethod<SSHKeyRenameResult, SSHKeyItem, QString> rename { log, "keyStorage.rename" };
        FakeMethod<QString, SSHKeyItem, QString> duplicate { log, "keyStorage.duplicate" };
        FakeMethod<QString, SSHKeyGenerationRequest, QString> generateKey { log, "keyStorage.generateKey" };
        FakeMethod<QString, QString, QString> availableKeyName { log, "keyStorage.availableKeyName" };
        FakeMethod<QSet<QString>, QString> existingKeyFileNames { log, "keyStorage.existingKeyFileNames" };

        // answerEverything and failingServices reach methods only through this list, so a method
        // left out here is neither answered nor failed by them.
        template<typename F>
        void forEachMethod(F f)
        {
            f(updateSSHKeygenPath);
            f(loadKeys);
            f(publicKeyContents);
            f(privateKeyContents);
            f(deleteKey);
            f(updateComment);
            f(changePassphrase);
            f(rename);
            f(duplicate);
            f(generateKey);
            f(availableKeyName);
            f(existingKeyFileNames);
        }
    };

    // calls { log } sets only the log reference; every FakeMethod then comes from its default
    // initializer.
    explicit FakeKeyStorage(CallLog &log) : calls { log } { }

    QCoro::Task<void> updateSSHKeygenPath(QString path) override { return calls.updateSSHKeygenPath(path); }
    QCoro::Task<SSHKeyInventory> loadKeys(QString directoryPath) override { return calls.loadKeys(directoryPath); }
    QCoro::Task<QString> publicKeyContents(SSHKeyItem item) override { return calls.publicKeyContents(item); }
    QCoro::Task<QString> privateKeyContents(SSHKeyItem item) override { return calls.privateKeyContents(item); }
    QCoro::Task<void> deleteKey(SSHKeyItem item) override { return calls.deleteKey(item); }
    QCoro::Task<void> updateComment(SSHKeyItem item, QString comment) override
    {
        return calls.updateComment(item, comment);
    }
    QCoro::Task<void> changePassphrase(SSHKeyItem item, QString oldPassphrase, QString newPassphrase) override
    {
        return calls.changePassphrase(item, oldPassphrase, newPassphrase);
    }
    QCoro::Task<SSHKeyRenameResult> rename(SSHKeyItem item, QString newName) override
    {
        return calls.rename(item, newName);
    }
    QCoro::Task<QString> duplicate(SSHKeyItem item, QString newName) override { return calls.duplicate(item, newName); }
    QCoro::Task<QString> generateKey(SSHKeyGenerationRequest request, QString directoryPath) override
    {
        return calls.generateKey(request, directoryPath);
    }
    QCoro::Task<QString> availableKeyName(QString baseName, QString directoryPath) override
    {
        return calls.availableKeyName(baseName, directoryPath);
    }
    QCoro::Task<QSet<QString>> existingKeyFileNames(QString directoryPath) override
    {
        return calls.existingKeyFileNames(directoryPath);
    }

    Calls calls;
};

class FakeConfigStorage final : public SSHConfigStorageManaging {
public:
    struct Calls {
        CallLog &log;
        FakeMethod<QList<SSHConfigEntry>, QString> loadEntries { log, "configStorage.loadEntries" };
        // The cancellation-free form is mirrored: mutation, workspace path, indentation and backup
        // limit are all passed to the FakeMethod in order.
        FakeMethod<void, SSHConfigMutation, QString, SSHConfigHostPropertyIndentation, int> apply {
            log, "configStorage.apply"
        };
        FakeMethod<void, QMap<QString, QString>, QString, SSHConfigHostPropertyIndentation, int>
            renameIdentityFileReferences { log, "configStorage.renameIdentityFileReferences" };
        FakeMethod<void, QString> createEmptyConfig { log, "configStorage.createEmptyConfig" };

        template<typename F>
        void forEachMethod(F f)
        {
            f(loadEntries);
            f(apply);
            f(renameIdentityFileReferences);
            f(createEmptyConfig);
        }
    };

    explicit FakeConfigStorage(CallLog &log) : calls { log } { }

    QCoro::Task<QList<SSHConfigEntry>> loadEntries(QString directoryPath) override
    {
        return calls.loadEntries(directoryPath);
    }
    QCoro::Task<void> apply(SSHConfigMutation mutation, QString directoryPath,
                            SSHConfigHostPropertyIndentation propertyIndentation, int backupLimit) override
    {
        return calls.apply(mutation, directoryPath, propertyIndentation, backupLimit);
    }
    QCoro::Task<void> renameIdentityFileReferences(QMap<QString, QString> renamedPaths, QString directoryPath,
                                                   SSHConfigHostPropertyIndentation propertyIndentation,
                                                   int backupLimit) override
    {
        return calls.renameIdentityFileReferences(renamedPaths, directoryPath, propertyIndentation, backupLimit);
    }
    QCoro::Task<void> createEmptyConfig(QString directoryPath) override { return calls.createEmptyConfig(directoryPath); }

    Calls calls;
};

class FakeKnownHostsStorage final : public SSHKnownHostsStorageManaging {
public:
    struct Calls {
        CallLog &log;
        FakeMethod<QList<SSHKnownHostEntry>, QString> loadEntries { log, "knownHostsStorage.loadEntries" };
        FakeMethod<void, SSHKnownHostEntry, QString, int> deleteEntry { log, "knownHostsStorage.deleteEntry" };
        FakeMethod<QList<SSHScannedHostKey>, QString, int> scanHost { log, "knownHostsStorage.scanHost" };
        FakeMethod<QList<SSHScannedHostKey>, QList<SSHScannedHostKey>, QString, int> addHostKeys {
            log, "knownHostsStorage.addHostKeys"
        };
        FakeMethod<void, QString> createEmptyKnownHosts { log, "knownHostsStorage.createEmptyKnownHosts" };

        template<typename F>
        void forEachMethod(F f)
        {
            f(loadEntries);
            f(deleteEntry);
            f(scanHost);
            f(addHostKeys);
            f(createEmptyKnownHosts);
        }
    };

    explicit FakeKnownHostsStorage(CallLog &log) : calls { log } { }

    QCoro::Task<QList<SSHKnownHostEntry>> loadEntries(QString directoryPath) override
    {
        return calls.loadEntries(directoryPath);
    }
    QCoro::Task<void> deleteEntry(SSHKnownHostEntry entry, QString directoryPath, int backupLimit) override
    {
        return calls.deleteEntry(entry, directoryPath, backupLimit);
    }
    QCoro::Task<QList<SSHScannedHostKey>> scanHost(QString host, int port) override
    {
        return calls.scanHost(host, port);
    }
    QCoro::Task<QList<SSHScannedHostKey>> addHostKeys(QList<SSHScannedHostKey> keys, QString directoryPath,
                                                      int backupLimit) override
    {
        return calls.addHostKeys(keys, directoryPath, backupLimit);
    }
    QCoro::Task<void> createEmptyKnownHosts(QString directoryPath) override
    {
        return calls.createEmptyKnownHosts(directoryPath);
    }

    Calls calls;
};

class FakeAgentService final : public SSHAgentManaging {
public:
    struct Calls {
        CallLog &log;
        // loadedFingerprints takes no arguments, so its FakeMethod names only the result type.
        FakeMethod<QSet<QString>> loadedFingerprints { log, "agent.loadedFingerprints" };
        FakeMethod<SSHAgentAddResult, QString, std::optional<QString>, bool> addKey { log, "agent.addKey" };
        FakeMethod<void, std::optional<QString>, std::optional<QString>> removeKey { log, "agent.removeKey" };

        template<typename F>
        void forEachMethod(F f)
        {
            f(loadedFingerprints);
            f(addKey);
            f(removeKey);
        }
    };

    explicit FakeAgentService(CallLog &log) : calls { log } { }

    QCoro::Task<QSet<QString>> loadedFingerprints() override { return calls.loadedFingerprints(); }
    QCoro::Task<SSHAgentAddResult> addKey(QString privateKeyPath, std::optional<QString> passphrase,
                                          bool storeInKeychain) override
    {
        return calls.addKey(privateKeyPath, passphrase, storeInKeychain);
    }
    QCoro::Task<void> removeKey(std::optional<QString> privateKeyPath, std::optional<QString> publicKeyPath) override
    {
        return calls.removeKey(privateKeyPath, publicKeyPath);
    }

    Calls calls;
};

class FakeHostReachabilityChecker final : public SSHHostReachabilityChecking {
public:
    struct Calls {
        CallLog &log;
        FakeMethod<SSHHostReachabilityCheckResult, SSHHostReachabilityTarget, std::chrono::milliseconds> check {
            log, "reachability.check"
        };

        template<typename F>
        void forEachMethod(F f)
        {
            f(check);
        }
    };

    explicit FakeHostReachabilityChecker(CallLog &log) : calls { log } { }

    // Checks end when the test settles them; a stop is not theirs to notice.
    QCoro::Task<SSHHostReachabilityCheckResult> check(SSHHostReachabilityTarget target,
                                                      std::chrono::milliseconds timeout,
                                                      std::shared_ptr<const SSHHostReachabilityStop>) override
    {
        // Only the target and the timeout are handed to the FakeMethod; the stop pointer is
        // dropped here.
        return calls.check(target, timeout);
    }

    Calls calls;
};

// Remembers what reached the clipboard and the file manager.
class FakeKeyActions final : public SSHKeyActionHandling {
public:
    struct Copy {
        QString text;
        std::optional<double> clearAfterSeconds; // present for sensitive copies
    };

    explicit FakeKeyActions(CallLog &log) : log_(log) { }

    // The reporter is stored in a public field so a test can call it later, as a late failure from
    // the desktop would arrive.
    void setFailureReporter(FailureReporter reporter) override { failureReporter = std::move(reporter); }

    void reveal(const SSHKeyItem &key) override
    {
        log_.record("keyActions.reveal");
        // reveal stores the key's id and revealFile stores the raw path in the same list, so a
        // test sees both kinds of reveal in call order.
        revealed.append(key.id);
    }
    void revealFile(const QString &path) override
    {
        log_.record("keyActions.revealFile");
        revealed.append(path);
    }
    void openDirectory(const QString &path) override
    {
        log_.record("keyActions.openDirectory");
        openedDirectories.append(path);
    }
    void copyFingerprint(const SSHKeyItem &key) override
    {
        log_.record("keyActions.copyFingerprint");
        // A fingerprint copy is stored like a plain copy, with no clear time.
        copies.append({ key.fingerprint, std::nullopt });
    }
    void copyToPasteboard(const QString &text) override
    {
        log_.record("keyActions.copyToPasteboard");
        copies.append({ text, std::nullopt });
    }
    void copySensitiveToPasteboard(const QString &text, double clearAfterSeconds) override
    {
        log_.record("keyActions.copySensitiveToPasteboard");
        copies.append({ text, clearAfterSeconds });
    }

    QStringList revealed;
    QStringList openedDirectories;
    QList<Copy> copies;
    // Stands in for the desktop's late answers.
    FailureReporter failureReporter;

private:
    CallLog &log_;
};

// Accepts a directory as the real validator would normalise it, unless a refusal is set.
class FakeWorkspaceValidator final : public SSHWorkspaceValidating {
public:
    explicit FakeWorkspaceValidator(CallLog &log) : log_(log) { }

    [[nodiscard]] QString validate(const QString &directoryPath) const override
    {
        log_.record("workspaceValidator.validate");
        // The refusal is thrown as a copy and stays set, so every later validation is refused as
        // well until the test clears it.
        if (refusal)
            throw *refusal;
        // On success, validation returns the path after normalization, not the raw input.
        return SSHWorkspacePath::normalizeDirectoryPath(directoryPath);
    }

    std::optional<SSHWorkspaceDirectoryError> refusal;

private:
    CallLog &log_;
};

// Reports every path as available unless a status is set for it. The model asks from a worker
// thread: hold() makes checks wait until release(), as a slow ssh-keygen would.
class FakeExternalToolValidator final : public ExternalToolValidating {
public:
    // Records the path, waits while a global hold or a hold of this path applies, and only then
    // looks up the status. A status set while the check was held is therefore the one returned.
    [[nodiscard]] ExternalToolStatus status(ExternalTool, const QString &path) const override
    {
        std::unique_lock lock(mutex_);
        checkedPaths_.append(path);
        // A check that is not held passes its wait without releasing the mutex, so this count
        // rises and falls unseen. waitUntilHeld therefore observes only checks that are actually
        // blocked.
        ++waiting_;
        // Wakes waitUntilHeld so it can recount; held checks that wake here recheck their
        // condition and go back to waiting.
        changed_.notify_all();
        changed_.wait(lock, [this, &path] { return !isHeld_ && !heldPaths_.contains(path); });
        --waiting_;
        const auto found = statuses_.find(path);
        // With no status set for the path, the check reports the tool as available at that same
        // path.
        return found != statuses_.end() ? found->second : ExternalToolStatus::available(path);
    }

    void setStatus(const QString &path, const ExternalToolStatus &status)
    {
        const std::lock_guard lock(mutex_);
        // A later setStatus for the same path replaces the earlier one.
        statuses_.insert_or_assign(path, status);
    }
    void clearStatuses()
    {
        const std::lock_guard lock(mutex_);
        statuses_.clear();
    }
    [[nodiscard]] QStringList checkedPaths() const
    {
        const std::lock_guard lock(mutex_);
        return checkedPaths_;
    }

    void hold()
    {
        const std::lock_guard lock(mutex_);
        // No notification is needed, since setting the hold only makes waiting checks wait longer.
        isHeld_ = true;
    }
    // Releases every check, also those held by path.
    void release()
    {
        const std::lock_guard lock(mutex_);
        isHeld_ = false;
        // Clearing the per-path holds here means a single release() frees checks held either way.
        heldPaths_.clear();
        changed_.notify_all();
    }
    // Holds the checks of one path only, so that a test chooses the order in which checks end.
    void hold(const QString &path)
    {
        const std::lock_guard lock(mutex_);
        // As with the global hold, adding a path hold needs no wake-up.
        heldPaths_.insert(path);
    }
    void release(const QString &path)
    {
        const std::lock_guard lock(mutex_);
        // Only this path is freed; while a global hold is set, its checks keep waiting.
        heldPaths_.remove(path);
        changed_.notify_all();
    }
    // Whether this many checks are held at once within the bound.
    [[nodiscard]] bool waitUntilHeld(int count) const
    {
        std::unique_lock lock(mutex_);
        // Returns false if fewer than count checks are blocked after 10 seconds; a count of 0 or
        // less is met at once.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= count; });
    }

private:
    // The mutex and condition variable are mutable so the const status, checkedPaths and
    // waitUntilHeld can lock and wait.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<QString, ExternalToolStatus> statuses_;
    // These two are mutable because status, which changes them, is a const override.
    mutable QStringList checkedPaths_;
    mutable int waiting_ = 0;
    bool isHeld_ = false;
    QSet<QString> heldPaths_;
};

// Terminal launches succeed unless terminalFailure throws or terminalGate fails; deployments wait on
// gates.
class FakeRemoteActuator final : public SSHHostRemoteActionHandling {
public:
    struct Calls {
        CallLog &log;
        // The cancellation is not part of the FakeMethod's arguments; deployInApp stores it in
        // lastCancellation instead.
        FakeMethod<void, SSHRemoteDestination, QString, QString, QString> deployInApp { log, "remote.deployInApp" };

        template<typename F>
        void forEachMethod(F f)
        {
            f(deployInApp);
        }
    };

    // What a terminal launch was given.
    struct Launch {
        SSHRemoteDestination destination;
        std::optional<QString> keyPath; // the private key to connect with, or the public key to deploy
        QString sshDirectoryPath;

        // Equality is defaulted over all three fields, so a test can compare the launches list
        // against expected Launch values directly.
        friend bool operator==(const Launch &, const Launch &) = default;
        // Printed as the destination followed by the key (or "(none)") and the workspace, which is
        // how a mismatched Launch appears in a failure message.
        friend void PrintTo(const Launch &launch, std::ostream *out)
        {
            PrintTo(launch.destination, out);
            *out << " key " << launch.keyPath.value_or("(none)").toStdString() << " workspace "
                 << launch.sshDirectoryPath.toStdString();
        }
    };

    explicit FakeRemoteActuator(CallLog &log) : calls { log } { }

    QCoro::Task<void> connectInTerminal(SSHRemoteDestination destination, std::optional<QString> privateKeyPath,
                                        QString sshDirectoryPath) const override
    {
        // launch logs the name before calling terminalFailure, so a launch that throws appears in
        // the log but not in launches.
        launch("remote.connectInTerminal", { destination, privateKeyPath, sshDirectoryPath });
        co_await terminalRuns();
    }
    QCoro::Task<void> deployInTerminal(SSHRemoteDestination destination, QString publicKeyPath,
                                       QString sshDirectoryPath) const override
    {
        launch("remote.deployInTerminal", { destination, publicKeyPath, sshDirectoryPath });
        co_await terminalRuns();
    }
    QCoro::Task<void> deployInApp(SSHRemoteDestination destination, QString publicKeyPath, QString password,
                                  QString sshDirectoryPath,
                                  std::shared_ptr<DeploymentCancellation> cancellation = nullptr) const override
    {
        // Each deployment overwrites the cancellation kept from the one before.
        lastCancellation = std::move(cancellation);
        return calls.deployInApp(destination, publicKeyPath, password, sshDirectoryPath);
    }

    // These fields are mutable because every override that records into them is const.
    mutable Calls calls;
    // The cancellation handed to the latest deployment.
    mutable std::shared_ptr<DeploymentCancellation> lastCancellation;
    // Each launch, in order.
    mutable QList<Launch> launches;
    // When set, this is called on every terminal launch; if it throws, the launch fails before it
    // is appended.
    std::function<void()> terminalFailure;
    // When set, terminal launches wait until the test settles it, as for a terminal that has yet
    // to run the script.
    std::optional<Gate<void>> terminalGate;

private:
    [[nodiscard]] QCoro::Task<void> terminalRuns() const
    {
        // With no gate set, a terminal launch finishes as soon as it is recorded.
        if (!terminalGate)
            co_return;
        // The coroutine awaits its own copy of the gate, so resetting terminalGate afterwards does
        // not destroy the object being awaited.
        Gate<void> gate = *terminalGate;
        co_await gate;
    }

    void launch(const QString &name, Launch given) const
    {
        // The name is logged before the failure hook runs, so a failed launch still shows in the
        // call order.
        calls.log.record(name);
        if (terminalFailure)
            terminalFailure();
        launches.append(std::move(given));
    }
};

// Allows every copy unless told otherwise through calls.confirmCopy.
class FakePrivateKeyCopyConfirmer final : public PrivateKeyCopyConfirming {
public:
    struct Calls {
        CallLog &log;
        FakeMethod<bool, QString> confirmCopy { log, "confirmer.confirmCopy" };
    };

    // confirmCopy answers true unless a test sets another answer on calls.confirmCopy; this Calls
    // has no forEachMethod, so answerEverything and failingServices leave it alone.
    explicit FakePrivateKeyCopyConfirmer(CallLog &log) : calls { log } { calls.confirmCopy.answerWith(true); }

    [[nodiscard]] bool suppressConfirmationUntilAppRestarts() const override { return suppress; }
    [[nodiscard]] QCoro::Task<bool> confirmCopy(QString keyName) override
    {
        // The key name is stored before the FakeMethod is called, so it is recorded even while the
        // answer is still pending.
        askedFor.append(keyName);
        return calls.confirmCopy(keyName);
    }

    Calls calls;
    bool suppress = false;
    QStringList askedFor;
};

// A service's failure with a fixed text.
class ServiceFailure : public AppError {
public:
    explicit ServiceFailure(QString text) : text_(std::move(text)) { }
    [[nodiscard]] QString description() const override { return text_; }

private:
    QString text_;
};

struct FakeServices {
    // The log must stay the first member, because each fake constructed below binds a reference to
    // it.
    CallLog log;
    std::shared_ptr<FakeKeyStorage> keyStorage = std::make_shared<FakeKeyStorage>(log);
    std::shared_ptr<FakeConfigStorage> configStorage = std::make_shared<FakeConfigStorage>(log);
    std::shared_ptr<FakeKnownHostsStorage> knownHostsStorage = std::make_shared<FakeKnownHostsStorage>(log);
    std::shared_ptr<FakeAgentService> agentService = std::make_shared<FakeAgentService>(log);
    std::shared_ptr<FakeHostReachabilityChecker> hostReachabilityChecker =
        std::make_shared<FakeHostReachabilityChecker>(log);
    std::shared_ptr<FakeKeyActions> keyActions = std::make_shared<FakeKeyActions>(log);
    // The real settings over memory: a test may preset values before the model reads them.
    std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<AppPreferences> preferences = std::make_shared<AppPreferences>(settings);
    std::shared_ptr<FakeWorkspaceValidator> workspaceValidator = std::make_shared<FakeWorkspaceValidator>(log);
    // This fake takes no log; a test reads the checks it received from checkedPaths().
    std::shared_ptr<FakeExternalToolValidator> externalToolValidator = std::make_shared<FakeExternalToolValidator>();
    std::shared_ptr<FakeRemoteActuator> remoteActuator = std::make_shared<FakeRemoteActuator>(log);
    std::shared_ptr<FakePrivateKeyCopyConfirmer> confirmer = std::make_shared<FakePrivateKeyCopyConfirmer>(log);

    // Every asynchronous call of the services that can fail answers at once with an ordinary
    // result: empty lists, nothing added, every host reachable.
    void answerEverything()
    {
        // The answer is chosen by result type: void methods answer with nothing, reachability
        // checks answer reachable, and everything else answers with a default-constructed value
        // such as an empty list or string.
        const auto answer = [](auto &method) {
            using Result = typename std::remove_reference_t<decltype(method)>::Result;
            if constexpr (std::is_void_v<Result>)
                method.answerWith();
            else if constexpr (std::is_same_v<Result, SSHHostReachabilityCheckResult>)
                method.answerWith(SSHHostReachabilityCheckResult::reachable());
            else
                method.answerWith(Result {});
        };
        // Only the six services listed in forEachFailingService are answered; the confirmer and
        // the synchronous fakes are left as they are.
        forEachFailingService([&](auto &calls) { calls.forEachMethod(answer); });
    }

    // The services whose calls can fail, by name, each with a way to make every call of it fail
    // at once with ServiceFailure.
    [[nodiscard]] std::vector<std::pair<QString, std::function<void()>>> failingServices()
    {
        // Every method of the given Calls is set to fail with one ServiceFailure whose text is
        // "service failure".
        const auto failAll = [](auto &calls) {
            calls.forEachMethod([](auto &method) { method.failWith(ServiceFailure("service failure")); });
        };
        // Each entry captures this, so the returned functions must not be called after this
        // FakeServices is destroyed.
        return {
            { "keyStorage", [=, this] { failAll(keyStorage->calls); } },
            { "configStorage", [=, this] { failAll(configStorage->calls); } },
            { "knownHostsStorage", [=, this] { failAll(knownHostsStorage->calls); } },
            { "agent", [=, this] { failAll(agentService->calls); } },
            { "reachability", [=, this] { failAll(hostReachabilityChecker->calls); } },
            { "remote",
              [=, this] {
                  failAll(remoteActuator->calls);
                  // Terminal launches do not go through FakeMethods, so failing the remote service
                  // also sets terminalFailure to throw.
                  remoteActuator->terminalFailure = [] { throw ServiceFailure("service failure"); };
              } },
            { "workspaceValidator",
              [this] {
                  // The workspace validator has no Calls; failing it means setting a
                  // directoryMissing refusal, which validate then throws.
                  workspaceValidator->refusal =
                      SSHWorkspaceDirectoryError(SSHWorkspaceDirectoryError::Kind::directoryMissing, "/w");
              } },
        };
    }

    // These are the six services whose Calls offer forEachMethod; the workspace validator, which
    // failingServices also covers, is not among them.
    template<typename F>
    void forEachFailingService(F f)
    {
        f(keyStorage->calls);
        f(configStorage->calls);
        f(knownHostsStorage->calls);
        f(agentService->calls);
        f(hostReachabilityChecker->calls);
        f(remoteActuator->calls);
    }

    [[nodiscard]] AppModelDependencies dependencies() const
    {
        // The model receives the same shared_ptrs the test holds; settings reaches it only through
        // preferences.
        return AppModelDependencies(keyStorage, configStorage, knownHostsStorage, agentService, hostReachabilityChecker,
                                    keyActions, preferences, workspaceValidator, externalToolValidator,
                                    remoteActuator, confirmer);
    }
};

// Small values for model tests.

[[nodiscard]] inline SSHKeyItem keyItem(const QString &name, const QString &createdAt,
                                        SSHKeyKind kind = SSHKeyKind::completePair, const QString &directory = "/w")
{
    // With the defaults, keyItem("a", ...) gets id and filePath "/w/a"; the private key path is
    // "/w/a" and the public key path is "/w/a.pub".
    const QString path = directory + "/" + name;
    SSHKeyItem key;
    key.id = path;
    key.name = name;
    key.filePath = path;
    key.kind = kind;
    // A complete pair gets both paths, a public-only key has no private path, and a private-only
    // key has no public path.
    if (kind != SSHKeyKind::publicKey)
        key.privateKeyPath = path;
    if (kind != SSHKeyKind::privateKey)
        key.publicKeyPath = path + ".pub";
    key.type = "ED25519";
    // The fingerprint is built from the name, so keys with distinct names also have distinct
    // fingerprints.
    key.fingerprint = "SHA256:" + name;
    // createdAt is parsed as ISO 8601; text that does not parse gives an invalid QDateTime.
    key.createdAt = QDateTime::fromString(createdAt, Qt::ISODate);
    return key;
}

[[nodiscard]] inline SSHConfigEntry configEntry(const QString &host, int lineNumber, const QString &hostName = {})
{
    // configEntry("web", 3) gets the id "3:web" and the Host field id "3:web:host". The id is also
    // passed as the last argument to assembled, which withFields fills from sourceFingerprint().
    const QString id = QString("%1:%2").arg(lineNumber).arg(host);
    QList<SSHConfigField> fields { { id + ":host", "Host", host, "host" } };
    // A HostName field is added only when a non-empty host name is given.
    if (!hostName.isEmpty())
        fields.append({ id + ":hostname", "HostName", hostName, "hostname" });
    return SSHConfigEntry::assembled(id, host, lineNumber, fields, id);
}

// The entry with other fields, everything else kept.
[[nodiscard]] inline SSHConfigEntry withFields(const SSHConfigEntry &entry, QList<SSHConfigField> fields)
{
    // Id, host, line number and source fingerprint are kept as they were, even if the new fields
    // give a different Host value.
    return SSHConfigEntry::assembled(entry.id(), entry.host(), entry.lineNumber(), std::move(fields), entry.sourceFingerprint());
}

[[nodiscard]] inline SSHConfigEntry withField(const SSHConfigEntry &entry, SSHConfigField field)
{
    // The field is appended after the entry's existing fields, which keep their order.
    return withFields(entry, entry.fields() << std::move(field));
}

[[nodiscard]] inline SSHKnownHostEntry knownHostEntry(const QString &hosts, qint64 lineNumber,
                                                      const QString &keyType = "ssh-ed25519")
{
    SSHKnownHostEntry::Fields entry;
    entry.lineNumber = lineNumber;
    entry.hosts = hosts;
    entry.keyType = keyType;
    // The display type is the text after the first '-', in upper case: "ssh-ed25519" gives
    // "ED25519". A type without '-' is upper-cased whole, since indexOf returns -1.
    entry.displayKeyType = keyType.mid(keyType.indexOf('-') + 1).toUpper();
    entry.publicKeyBase64 = "AAAA" + hosts;
    entry.fingerprint = "SHA256:" + hosts;
    entry.rawLine = hosts + " " + keyType + " " + entry.publicKeyBase64;
    // knownHostEntry("h", 2) gives the fingerprint "SHA256:h", the raw line "h ssh-ed25519 AAAAh"
    // and the id "2:SHA256:h:h".
    entry.id = QString("%1:%2:%3").arg(lineNumber).arg(entry.fingerprint, hosts);
    return SSHKnownHostEntry(entry);
}

} // namespace velmora::test
