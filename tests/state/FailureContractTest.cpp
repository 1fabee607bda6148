/*
 * Checks that every public model operation reports failure only through the channel declared for
 * it: an exception, an error line, a warning or danger notice, or nothing. It also checks that
 * none of them leaves a loading or busy flag set. operations() pairs each operation with its
 * channel and a runner that returns a task, so synchronous and coroutine operations are awaited
 * the same way. outcomeOf builds a fresh model with fake services, makes some of them fail, runs
 * one operation, lets follow-up work settle, and records what was observed. The test runs each
 * operation first with every service failing and then with each service failing alone.
 */
#include "ModelTest.h"

#include "AwaitTask.h"

#include <QUuid>

#include <functional>

using namespace velmora;
using test::configEntry;
using test::keyItem;

namespace {

// How an operation reports a failure, as its header line says.
enum class Channel {
    errorLine, // one of the three error lines, never an exception
    notice,    // a warning or danger notification, never an exception
    throws,    // the error reaches the caller
    never,     // nothing to report: no exception, no error line, no warning
};

// channel is the expected way of reporting; run starts the operation on the given model and
// returns something the test can await.
struct Operation {
    const char *name;
    Channel channel;
    std::function<QCoro::Task<void>(AppModel &)> run;
};

// Wraps a synchronous operation, so that what it throws reaches the awaiting test.
template<typename F>
std::function<QCoro::Task<void>(AppModel &)> synchronously(F f)
{
    return [f](AppModel &model) -> QCoro::Task<void> {
        f(model);
        co_return;
    };
}

// Only how an operation fails matters here, not what it returns.
template<typename T>
QCoro::Task<void> withoutResult(QCoro::Task<T> task)
{
    (void)co_await std::move(task);
}

// A new UUID on each call gives each request's single HostName property an ID of its own.
SSHConfigHostSaveRequest saveRequest(const QString &host)
{
    return { host, { { QUuid::createUuid(), "HostName", "10.0.0.9" } } };
}

// Built once, on first use, as a function-local static. Runners that dereference selectedKey,
// selectedConfigEntry or selectedKnownHostEntry depend on outcomeOf's model having all three
// selected.
const QList<Operation> &operations()
{
    static const QList<Operation> all = {
        { "loadKeysIfNeeded", Channel::errorLine, [](AppModel &m) { return m.loadKeysIfNeeded(); } },
        { "loadKeys", Channel::errorLine, synchronously([](AppModel &m) { m.loadKeys(); }) },
        { "refreshAgentLoadedKeys", Channel::never, [](AppModel &m) { return m.refreshAgentLoadedKeys(); } },
        { "copyPublicKey", Channel::notice, [](AppModel &m) { return m.copyPublicKey(*m.selectedKey()); } },
        { "copySelectedPublicKey", Channel::notice, [](AppModel &m) { return m.copySelectedPublicKey(); } },
        { "copyPrivateKey", Channel::notice, [](AppModel &m) { return m.copyPrivateKey(*m.selectedKey()); } },
        { "copySelectedPrivateKey", Channel::notice, [](AppModel &m) { return m.copySelectedPrivateKey(); } },
        { "copySelectedFingerprint", Channel::never, synchronously([](AppModel &m) { m.copySelectedFingerprint(); }) },
        { "revealSSHDirectoryInFinder", Channel::never,
          synchronously([](AppModel &m) { m.revealSSHDirectoryInFinder(); }) },
        { "revealSelectedKeyInFinder", Channel::never, synchronously([](AppModel &m) { m.revealSelectedKeyInFinder(); }) },
        { "deleteSelectedKey", Channel::throws, [](AppModel &m) { return m.deleteSelectedKey(); } },
        { "updateSelectedKeyComment", Channel::throws, [](AppModel &m) { return m.updateSelectedKeyComment("c"); } },
        { "renameSelectedKey", Channel::throws, [](AppModel &m) { return m.renameSelectedKey("b"); } },
        { "changeSelectedKeyPassphrase", Channel::throws,
          [](AppModel &m) { return m.changeSelectedKeyPassphrase("", "secret"); } },
        { "duplicateSelectedKey", Channel::throws, [](AppModel &m) { return m.duplicateSelectedKey("b"); } },
        { "generateKey", Channel::throws,
          [](AppModel &m) {
              // The request's name, key type, comment and an empty optional last field.
              return m.generateKey({ "id_new", SSHKeyGenerationType::ed25519, "c", std::nullopt });
          } },
        { "availableKeyName", Channel::never,
          [](AppModel &m) -> QCoro::Task<void> { (void)co_await m.availableKeyName("id"); } },
        { "addSelectedKeyToAgent", Channel::throws,
          [](AppModel &m) { return m.addSelectedKeyToAgent(std::nullopt, false); } },
        { "removeSelectedKeyFromAgent", Channel::throws, [](AppModel &m) { return m.removeSelectedKeyFromAgent(); } },

        { "loadConfigIfNeeded", Channel::errorLine, [](AppModel &m) { return m.loadConfigIfNeeded(); } },
        { "loadConfig", Channel::errorLine, synchronously([](AppModel &m) { m.loadConfig(); }) },
        { "revealConfigInFinder", Channel::never, synchronously([](AppModel &m) { m.revealConfigInFinder(); }) },
        { "addConfigHost", Channel::throws, [](AppModel &m) { return m.addConfigHost(saveRequest("new")); } },
        { "updateConfigHost", Channel::throws,
          [](AppModel &m) { return m.updateConfigHost(*m.selectedConfigEntry(), saveRequest("web")); } },
        { "deleteConfigEntry", Channel::throws, [](AppModel &m) { return m.deleteConfigEntry(*m.selectedConfigEntry()); } },
        { "deleteSelectedConfigEntry", Channel::throws, [](AppModel &m) { return m.deleteSelectedConfigEntry(); } },
        { "createEmptyConfigFile", Channel::errorLine, [](AppModel &m) { return m.createEmptyConfigFile(); } },
        { "checkConfigHostReachability", Channel::notice,
          synchronously([](AppModel &m) { m.checkConfigHostReachability(); }) },

        { "loadKnownHostsIfNeeded", Channel::errorLine, [](AppModel &m) { return m.loadKnownHostsIfNeeded(); } },
        { "loadKnownHosts", Channel::errorLine, synchronously([](AppModel &m) { m.loadKnownHosts(); }) },
        { "revealKnownHostsInFinder", Channel::never, synchronously([](AppModel &m) { m.revealKnownHostsInFinder(); }) },
        { "createEmptyKnownHostsFile", Channel::errorLine, [](AppModel &m) { return m.createEmptyKnownHostsFile(); } },
        { "deleteKnownHostEntry", Channel::throws,
          [](AppModel &m) { return m.deleteKnownHostEntry(*m.selectedKnownHostEntry()); } },
        { "deleteSelectedKnownHostEntry", Channel::throws,
          [](AppModel &m) { return m.deleteSelectedKnownHostEntry(); } },
        { "scanKnownHost", Channel::throws, [](AppModel &m) { return withoutResult(m.scanKnownHost("host", 22)); } },
        { "addKnownHostKeys", Channel::throws,
          [](AppModel &m) {
              // One key to add, given as a known_hosts line with its key type and fingerprint.
              return m.addKnownHostKeys("host", { { "host ssh-ed25519 AAAAkey", "ED25519", "SHA256:key" } });
          } },
        { "copyKnownHostFingerprint", Channel::never,
          synchronously([](AppModel &m) { m.copyKnownHostFingerprint(*m.selectedKnownHostEntry()); }) },
        { "copyKnownHostPublicKeyLine", Channel::never,
          synchronously([](AppModel &m) { m.copyKnownHostPublicKeyLine(*m.selectedKnownHostEntry()); }) },

        { "connectInTerminal to a typed target", Channel::throws,
          [](AppModel &m) { return m.connectInTerminal(SSHRemoteDestination::typedTarget("me@host", 22, "alias")); } },
        { "deployInApp to a typed target", Channel::throws,
          [](AppModel &m) {
              // The typed-target and Host-block variants are both listed, because a destination
              // built from a selected Host block may go through services that a typed target does
              // not.
              return m.deployInApp(SSHRemoteDestination::typedTarget("me@host", 22, "alias"), "/w/a.pub", "pw");
          } },
        { "deployInTerminal to a typed target", Channel::throws,
          [](AppModel &m) {
              return m.deployInTerminal(SSHRemoteDestination::typedTarget("me@host", 22, "alias"), "/w/a.pub");
          } },
        { "deployInApp to a Host block", Channel::throws,
          [](AppModel &m) {
              return m.deployInApp(SSHRemoteDestination::hostBlock(*m.selectedConfigEntry()), "/w/a.pub", "pw");
          } },
        { "deployInTerminal to a Host block", Channel::throws,
          [](AppModel &m) {
              return m.deployInTerminal(SSHRemoteDestination::hostBlock(*m.selectedConfigEntry()), "/w/a.pub");
          } },
        { "connectInTerminal to a Host block", Channel::throws,
          [](AppModel &m) { return m.connectInTerminal(SSHRemoteDestination::hostBlock(*m.selectedConfigEntry())); } },
        { "copySSHCommand", Channel::never,
          synchronously([](AppModel &m) { m.copySSHCommand(*m.selectedConfigEntry()); }) },

        { "changeSSHDirectory", Channel::notice, [](AppModel &m) { return m.changeSSHDirectory("/elsewhere"); } },
        { "setSSHKeygenPath", Channel::notice, [](AppModel &m) { return m.setSSHKeygenPath("/opt/ssh-keygen"); } },
        { "resetSSHKeygenPath", Channel::notice, [](AppModel &m) { return m.resetSSHKeygenPath(); } },
        { "refreshSSHKeygenStatus", Channel::never, [](AppModel &m) { return m.refreshSSHKeygenStatus(); } },
    };
    // All runners are stateless lambdas, so the same list is safe to reuse for every model
    // outcomeOf builds.
    return all;
}

// A snapshot taken once the operation and its follow-up turns have run. staysBusy combines every
// loading and checking flag the model exposes.
struct Outcome {
    bool threw = false;
    bool setsErrorLine = false;
    bool warns = false; // a warning or danger notice
    bool staysBusy = false;
};

// Runs the operation on a model with a selected key, Host block and known_hosts entry, with the
// named services failing (none named: all of them) and every other call answering at once.
Outcome outcomeOf(const Operation &operation, const std::optional<QString> &failingService)
{
    // Fresh fakes for each run, so one run's failing services and pending calls never reach the
    // next.
    test::FakeServices fakes;
    fakes.settings->values = { { "sshDirectoryPath", "/w" } };
    // Every call answers at once unless it is made to fail below.
    fakes.answerEverything();
    AppModel model({ keyItem("a", "2024-01-01T00:00:00Z") }, { configEntry("web", 1, "10.0.0.1") }, std::nullopt,
                   fakes.dependencies());
    // Lets the checks started by constructing the model finish while every service still answers.
    // Only the operation under test then meets the failing services.
    test::settleBackgroundChecks();
    model.setKnownHostEntries({ test::knownHostEntry("host", 1) });
    model.setSelectedKnownHostEntryID(model.knownHostEntries().first().id());

    // failingServices yields (name, fail) pairs. With no name given, every pair's fail runs. With
    // a name, only that service fails.
    for (const auto &[name, fail] : fakes.failingServices()) {
        if (!failingService || *failingService == name)
            fail();
    }

    Outcome outcome;
    // Any exception counts. The switch in the test decides whether throwing was allowed.
    try {
        test::awaitTask(operation.run(model));
    } catch (...) {
        outcome.threw = true;
    }
    // Starters that return at once do their work on the next turns.
    for (int turn = 0; turn < 3; ++turn)
        test::settleBackgroundChecks();
    // Any of the three error lines counts as setting the error line.
    outcome.setsErrorLine = model.keyErrorMessage() || model.configErrorMessage() || model.knownHostsErrorMessage();
    // A success notice is not a warning, so only other kinds count.
    outcome.warns = model.notification() && model.notification()->kind != AppNotificationKind::success;
    outcome.staysBusy = model.isLoadingKeys() || model.isLoadingConfig() || model.isLoadingKnownHosts()
        || model.isChangingSSHDirectory() || model.isCheckingConfigHosts();
    // Fails whatever calls are still pending and settles until none remain. This way nothing is
    // left waiting when the model and fakes leave scope.
    while (fakes.log.failPending() > 0)
        test::settleBackgroundChecks();
    return outcome;
}

} // namespace

// For every operation, checks the declared channel with all services failing, then checks with
// each service failing alone that non-throwing operations stay non-throwing and silent ones stay
// silent.
TEST(FailureContract, EveryOperationFailsAsItsHeaderSaysAndNothingEscapesAStarter)
{
    // Service names come from a throwaway FakeServices, since only the names are needed here.
    const QStringList services = [] {
        QStringList names;
        for (const auto &[name, fail] : test::FakeServices().failingServices())
            names.append(name);
        return names;
    }();

    for (const Operation &operation : operations()) {
        SCOPED_TRACE(operation.name);

        // With every service failing, the failure shows exactly where the header says.
        const Outcome all = outcomeOf(operation, std::nullopt);
        // Whatever fails, no loading or checking flag may be left on.
        EXPECT_FALSE(all.staysBusy);
        switch (operation.channel) {
        case Channel::throws:
            EXPECT_TRUE(all.threw);
            break;
        // An error-line operation must catch the failure and set one of the three lines instead.
        case Channel::errorLine:
            EXPECT_FALSE(all.threw);
            EXPECT_TRUE(all.setsErrorLine);
            break;
        case Channel::notice:
            EXPECT_FALSE(all.threw);
            EXPECT_TRUE(all.warns);
            break;
        case Channel::never:
            // A silent operation reports nothing at all, even with every service failing.
            EXPECT_FALSE(all.threw || all.setsErrorLine || all.warns);
            break;
        }

        // One service failing: only a throwing operation lets an error through.
        for (const QString &service : services) {
            SCOPED_TRACE(service.toStdString());
            // With one service failing, an error-line or notice operation is not required to
            // report, because it may not use that service. It is only required not to throw.
            const Outcome one = outcomeOf(operation, service);
            EXPECT_FALSE(one.staysBusy);
            if (operation.channel != Channel::throws)
                EXPECT_FALSE(one.threw);
            if (operation.channel == Channel::never)
                EXPECT_FALSE(one.setsErrorLine || one.warns);
        }
    }
}
