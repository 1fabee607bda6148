/*
 * Tests that the model's derived members (the displayed key, Host block and known_hosts lists and
 * the selected item of each) change only when their inputs change, and that overlapping "IfNeeded"
 * loads share one storage read. The fixture's populatedModel builds a model with known contents.
 * DerivedSignals counts each change signal by name. Each case applies one change and compares the
 * counts with the signals that change should emit. Other tests check that a read returns the
 * stored list rather than recomputing it, and that key, config and known_hosts loads asked for
 * together read the workspace once each.
 */
#include "ModelTest.h"

#include "AwaitTask.h"

#include <QTest>

#include <functional>

using namespace velmora;
using test::configEntry;
using test::idsOf;
using test::keyItem;
using test::knownHostEntry;

namespace {

// Fixture whose populatedModel gives each case the same starting contents, built through
// ModelTest's createModel.
class DerivedStateTest : public test::ModelTest {
protected:
    // Pairs "apple" (newest) and "banana", other key "cherry"; blocks "web" and "db"; known hosts
    // "alpha" and "beta". The first of each is selected.
    AppModel &populatedModel()
    {
        // apple's date is later than banana's, so apple is first in the shown list and becomes the
        // selected key.
        AppModel &model = createModel({ keyItem("apple", "2024-03-01T00:00:00Z"), keyItem("banana", "2024-01-01T00:00:00Z") },
                                      { configEntry("web", 1), configEntry("db", 4) });
        // The other-keys list is filled but not shown, so a later change to it should not touch
        // the displayed keys.
        model.setOtherKeys({ keyItem("cherry", "2024-02-01T00:00:00Z", SSHKeyKind::privateKey) });
        model.setKnownHostEntries({ knownHostEntry("alpha", 1), knownHostEntry("beta", 2) });
        model.setOriginalKnownHostEntries(model.knownHostEntries());
        // The known_hosts selection is set by hand, using the first entry's own ID.
        model.setSelectedKnownHostEntryID(model.knownHostEntries().first().id());
        return model;
    }
};

// Signal counts of the derived members, by name.
class DerivedSignals {
public:
    // Connects every derived signal before the change under test runs. A signal that never fires
    // has no key in counts_, so the map compares equal to an expected map that leaves silent
    // signals out.
    explicit DerivedSignals(AppModel &model)
    {
        watch(model, "displayedKeys", &AppModel::displayedKeysChanged);
        watch(model, "selectedKey", &AppModel::selectedKeyChanged);
        watch(model, "displayedConfigEntries", &AppModel::displayedConfigEntriesChanged);
        watch(model, "selectedConfigEntry", &AppModel::selectedConfigEntryChanged);
        watch(model, "displayedKnownHostEntries", &AppModel::displayedKnownHostEntriesChanged);
        watch(model, "selectedKnownHostEntry", &AppModel::selectedKnownHostEntryChanged);
    }

    // Names with no signal are absent rather than zero, which is why the expected maps list only
    // the signals that fire.
    [[nodiscard]] const QMap<QString, int> &counts() const { return counts_; }

private:
    void watch(AppModel &model, const QString &name, void (AppModel::*signal)())
    {
        // QMap's operator[] inserts 0 for a new name, so the first emission counts as 1 and a
        // second as 2, which a case expecting 1 would catch.
        QObject::connect(&model, signal, [this, name] { ++counts_[name]; });
    }

    QMap<QString, int> counts_;
};

} // namespace

// Each case names the change, applies it to a fresh populated model, and lists the signals it must
// emit, each exactly once.
TEST_F(DerivedStateTest, EachInputChangeAnnouncesWhatItChangedOnce)
{
    struct Case {
        const char *change;
        std::function<void(AppModel &)> apply;
        QMap<QString, int> announced;
    };
    // Worked cases: "ban" hides apple, so the selection becomes empty. "app" keeps apple, so only
    // the list changes. "a" matches both apple and banana, so the list is equal and nothing fires.
    // The config search "db" hides the selected "web", and "beta" hides the selected "alpha".
    const Case cases[] = {
        { "search hiding the selected key", [](AppModel &m) { m.setSearchText("ban"); },
          { { "displayedKeys", 1 }, { "selectedKey", 1 } } },
        { "search keeping the selected key", [](AppModel &m) { m.setSearchText("app"); }, { { "displayedKeys", 1 } } },
        { "search matching everything shown", [](AppModel &m) { m.setSearchText("a"); }, {} },
        { "sort order", [](AppModel &m) { m.setKeySortOrder(SSHKeySortOrder::nameDescending); },
          { { "displayedKeys", 1 } } },
        { "list kind moving the selection", [](AppModel &m) { m.setSelectedKeyList(SSHKeyListKind::otherKeys); },
          { { "displayedKeys", 1 }, { "selectedKey", 1 } } },
        { "the other list, not shown", [](AppModel &m) { m.setOtherKeys({}); }, {} },
        { "the shown list", [](AppModel &m) { m.setKeys({ keyItem("apple", "2024-03-01T00:00:00Z") }); },
          { { "displayedKeys", 1 } } },
        { "the selected key's value", [](AppModel &m) {
              // Changes only the comment of the selected key, apple. The list and the selection
              // both differ in value while the IDs stay the same.
              SSHKeyItem changed = m.keys().first();
              changed.comment = "new comment";
              m.setKeys({ changed, m.keys().last() });
          },
          { { "displayedKeys", 1 }, { "selectedKey", 1 } } },
        { "key selection", [](AppModel &m) { m.setSelectedKeyID("/w/banana"); }, { { "selectedKey", 1 } } },
        { "config search", [](AppModel &m) { m.setConfigSearchText("db"); },
          { { "displayedConfigEntries", 1 }, { "selectedConfigEntry", 1 } } },
        { "config sort order", [](AppModel &m) { m.setConfigSortOrder(SSHConfigSortOrder::hostAscending); },
          { { "displayedConfigEntries", 1 } } },
        { "config selection", [](AppModel &m) { m.setSelectedConfigEntryID("4:db"); },
          { { "selectedConfigEntry", 1 } } },
        { "known_hosts search", [](AppModel &m) { m.setKnownHostsSearchText("beta"); },
          { { "displayedKnownHostEntries", 1 }, { "selectedKnownHostEntry", 1 } } },
        { "known_hosts sort order", [](AppModel &m) { m.setKnownHostsSortOrder(SSHKnownHostSortOrder::hostDescending); },
          { { "displayedKnownHostEntries", 1 } } },
    };
    // A fresh model per case keeps one case's change from shaping the next case's starting state.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        AppModel &model = populatedModel();
        // Created after populatedModel, so the signals emitted while filling the model are not
        // counted.
        const DerivedSignals spy(model);
        c.apply(model);
        EXPECT_EQ(spy.counts(), c.announced);
    }
}

// Reads displayedKeys twice and compares storage addresses, then checks what happens to the
// selection while a search hides it.
TEST_F(DerivedStateTest, ReadingReturnsTheListComputedAtTheLastChange)
{
    AppModel &model = populatedModel();
    model.setSearchText("an");
    // A reference, so its constData can be compared with a later read.
    const QList<SSHKeyItem> &first = model.displayedKeys();
    // The same storage each time: a read filters nothing again.
    EXPECT_EQ(model.displayedKeys().constData(), first.constData());
    EXPECT_EQ(idsOf(first), QStringList { "/w/banana" });
    // The selection is kept as an ID. selectedKey resolves it only against the shown list, so it
    // is empty while "an" hides apple.
    EXPECT_EQ(model.selectedKey(), std::nullopt) << "apple stays selected but is hidden";
    EXPECT_EQ(model.selectedKeyID(), "/w/apple");

    // Clearing the search shows both keys newest first. apple becomes visible again, so
    // selectedKey resolves to it.
    model.setSearchText("");
    EXPECT_EQ(idsOf(model.displayedKeys()), QStringList({ "/w/apple", "/w/banana" }));
    EXPECT_EQ(model.selectedKey()->name, "apple");
    // With no search the shown list is the list itself, not a copy.
    EXPECT_EQ(model.displayedKeys().constData(), model.keys().constData());
}

// Two requests for each kind of load arrive before any read finishes. Each storage service must
// see exactly one read, and every caller must finish once that read resolves.
TEST_F(DerivedStateTest, LoadsAskedForTogetherReadTheWorkspaceOnce)
{
    // The workspace path comes from settings, so the loads read "/w".
    fakes.settings->values = { { "sshDirectoryPath", "/w" } };
    AppModel &model = createModel();
    // The window, the tray and the first tab all ask at launch.
    auto fromWindow = model.loadKeysIfNeeded();
    auto fromTray = model.loadKeysIfNeeded();
    auto config = model.loadConfigIfNeeded();
    auto configAgain = model.loadConfigIfNeeded();
    auto knownHosts = model.loadKnownHostsIfNeeded();
    auto knownHostsAgain = model.loadKnownHostsIfNeeded();
    ASSERT_EQ(fakes.keyStorage->calls.loadKeys.count(), 1u);
    ASSERT_EQ(fakes.configStorage->calls.loadEntries.count(), 1u);
    ASSERT_EQ(fakes.knownHostsStorage->calls.loadEntries.count(), 1u);

    // One complete pair "a" and no other keys.
    fakes.keyStorage->calls.loadKeys[0].gate.resolve({ { keyItem("a", "2024-01-01T00:00:00Z") }, {} });
    // The key load also asks the agent for loaded fingerprints, and it cannot finish until that
    // answer arrives.
    fakes.agentService->calls.loadedFingerprints[0].gate.resolve({});
    fakes.configStorage->calls.loadEntries[0].gate.resolve({});
    fakes.knownHostsStorage->calls.loadEntries[0].gate.resolve({});
    // Both key tasks finish on the one resolved read, so the second caller waited on the first
    // caller's load.
    test::awaitTask(std::move(fromWindow));
    test::awaitTask(std::move(fromTray));
    test::awaitTask(std::move(config));
    test::awaitTask(std::move(configAgain));
    test::awaitTask(std::move(knownHosts));
    test::awaitTask(std::move(knownHostsAgain));
    // The shown keys come from the shared read, and "/w" is recorded as the loaded folder.
    EXPECT_EQ(idsOf(model.keys()), QStringList { "/w/a" });
    EXPECT_EQ(model.loadedKeysDirectoryPath(), "/w");

    // A refresh reads again; a load of another workspace is not joined.
    model.loadKeys();
    // loadKeys starts its read on a later event-loop turn, so the test waits up to 5000 ms for the
    // second read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.keyStorage->calls.loadKeys.count() == 2u; }, 5000));
    // Switching to "/v" makes the recorded "/w" load stale.
    model.setSSHDirectoryPath("/v");
    auto elsewhere = model.loadKeysIfNeeded();
    // Checked right away: a load for another folder starts its own read immediately instead of
    // joining the refresh that is still running for "/w".
    EXPECT_EQ(fakes.keyStorage->calls.loadKeys.count(), 3u);
}
