/*
 * Widget tests for the known_hosts tab. They drive a real SSHKnownHostsView over a model whose
 * storage is a fake that records each call and holds it at a gate until the test resolves or fails
 * it. The KnownHostsTab fixture builds the view, reaches its empty state, and opens the delete and
 * scan sheets by clicking their buttons. Each test sets model state and acts through the widgets.
 * It then resolves pending storage calls in order: first the operation's own gate, then the
 * loadEntries gate of the reload that follows. Only after that does it check notices, selection
 * and whether sheets are still open.
 */
#include "known_hosts/DeleteSSHKnownHostView.h"
#include "known_hosts/SSHKnownHostDetailView.h"
#include "known_hosts/SSHKnownHostsSidebar.h"
#include "known_hosts/SSHKnownHostsView.h"
#include "known_hosts/ScanSSHKnownHostView.h"
#include "kit/controls/AppButton.h"
#include "kit/panes/DetailTitle.h"
#include "kit/text/SelectableTextBlock.h"

#include "KnownHostsTest.h"
#include "SheetTesting.h"
#include "config/SSHWorkspacePath.h"
#include "known_hosts/SSHKnownHostsError.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

using namespace velmora;

namespace {

// Fixture over the known-hosts model test base that holds just the view pointer. showTab
// overwrites that pointer, so a test that shows the tab more than once deletes the previous view
// itself.
class KnownHostsTab : public test::KnownHostsModelTest {
protected:
    // Builds the view on the fixture's current model, so modelWith or createModel must run first.
    // The 960 by 620 minimum size is set before the widget goes to show, whose result is returned.
    SSHKnownHostsView *showTab()
    {
        view = new SSHKnownHostsView(*model);
        view->setMinimumSize(960, 620);
        return show(view);
    }
    // Reaches the detail pane's empty-state widget; showsEmptyState reads only its visibility,
    // which the tests treat as "no entry is shown".
    AppEmptyStateView *emptyState() const { return view->detail()->emptyStateView(); }
    bool showsEmptyState() const { return emptyState()->isVisible(); }

    // Opens the tab's sheet with this button and waits until it is the active window.
    template<typename Sheet>
    Sheet *openSheetWith(QWidget *button)
    {
        // The click is what opens the sheet. activeSheetDialog is then cast to the expected type,
        // so a sheet of another type, or none, gives null and a failed expectation instead of a
        // crash. Activation is only tried on a real sheet.
        harness.click(button);
        auto *sheet = qobject_cast<Sheet *>(view->activeSheetDialog());
        EXPECT_TRUE(sheet);
        if (sheet)
            EXPECT_TRUE(activate(sheet));
        return sheet;
    }
    DeleteSSHKnownHostView *openDeleteSheet()
    {
        // The remove button acts on the entry selected in the detail pane, so callers select an
        // entry through modelWith before opening.
        return openSheetWith<DeleteSSHKnownHostView>(view->detail()->removeButton());
    }
    ScanSSHKnownHostView *openScanSheet() { return openSheetWith<ScanSSHKnownHostView>(view->sidebar()->scanButton()); }
    // Two scan results for one host, each with a key line, a type label and a fingerprint. Tests
    // compare against this list or against mid(1), which keeps only the ECDSA key.
    static QList<SSHScannedHostKey> foundKeys()
    {
        return { { "git.example ssh-ed25519 AAAAone", "ED25519", "SHA256:one" },
                 { "git.example ecdsa-sha2-nistp256 AAAAtwo", "ECDSA", "SHA256:two" } };
    }

    SSHKnownHostsView *view = nullptr;
};

} // namespace

TEST_F(KnownHostsTab, TheDetailPaneSaysWhyNoEntryIsShown)
{
    // Each case sets the list, selection, loading, error and missing-file state together and names
    // the empty state's title and message; an empty title means the entry itself is shown. The
    // table implies a priority: loading beats an error, an error beats a missing file, and a
    // missing file beats an empty list. A shown entry hides the empty state even during a load.
    struct Case {
        const char *name;
        bool hasEntries;
        bool selected;
        bool loading;
        std::optional<QString> error;
        bool missing;
        QString title; // empty: the entry is shown
        QString message;
    };
    const QString error = "Unable to load known_hosts: Permission denied";
    const Case cases[] = {
        { "first load, after an error of a missing file", false, false, true, error, true, "Loading Known Hosts",
          "Please wait while the app reads ~/.ssh/known_hosts." },
        { "a load with an entry shown", true, true, true, std::nullopt, false, "", "" },
        { "an error before a missing file", false, false, false, error, true, "Known Hosts Unavailable", error },
        { "missing file", false, false, false, std::nullopt, true, "known_hosts File Missing",
          "No known_hosts file was found at ~/.ssh/known_hosts." },
        { "entries, none selected", true, false, false, std::nullopt, false, "Select a Known Host",
          "Choose an entry in the sidebar to inspect its host key fingerprint or remove stale entries." },
        { "empty file", false, false, false, std::nullopt, false, "known_hosts Is Empty",
          "No host fingerprints were found in ~/.ssh/known_hosts. Use Scan & Add Host Key to fetch a server's key." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SSHKnownHostEntry> entries = c.hasEntries ? test::knownHostsOf({ "alpha.example" })
                                                              : QList<SSHKnownHostEntry> {};
        // The first entry's id is selected only when the case asks; no case asks for a selection
        // with an empty list.
        modelWith(entries, c.selected ? std::optional(entries.first().id()) : std::nullopt);
        // The directory lies under the home path, which the expected messages show as
        // ~/.ssh/known_hosts.
        model->setSSHDirectoryPath(QDir::homePath() + "/.ssh");
        showTab();
        if (c.loading) {
            // Starting a load leaves a loadEntries call pending at its gate, so the model stays in
            // loading state for the checks below.
            model->loadKnownHosts();
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return model->isLoadingKnownHosts(); }));
        }
        // The error and missing flags are set after the load starts, so a loading model carries
        // them too and loading must still win.
        model->setKnownHostsErrorMessage(c.error);
        model->setKnownHostsFileMissing(c.missing);

        EXPECT_EQ(showsEmptyState(), !c.title.isEmpty());
        if (!c.title.isEmpty()) {
            EXPECT_EQ(emptyState()->titleLabel()->text(), c.title);
            EXPECT_EQ(emptyState()->messageLabel()->text(), c.message);
            // Only the missing-file state offers an action button, the one the next test clicks to
            // create the file.
            EXPECT_EQ(emptyState()->actionButton() != nullptr, c.title == "known_hosts File Missing");
        }
        // Resolving the pending load with the case's entries lets the model finish before its view
        // is deleted and the next case builds a fresh model.
        if (c.loading)
            fakes.knownHostsStorage->calls.loadEntries.last().gate.resolve(entries);
        delete view;
    }
}

TEST_F(KnownHostsTab, CreateKnownHostsCreatesTheFileOncePerClick)
{
    modelWith({});
    model->setKnownHostsFileMissing(true);
    showTab();
    auto &creates = fakes.knownHostsStorage->calls.createEmptyKnownHosts;
    // The missing-file action asks storage to create an empty known_hosts; the test waits for that
    // single call and then resolves it.
    harness.click(emptyState()->actionButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return creates.count() == 1; }));
    creates[0].gate.resolve();
    // Creation is followed by a reload. Resolving it with one entry gets that entry selected,
    // which hides the empty state.
    fakes.knownHostsStorage->calls.loadEntries.last().gate.resolve(test::knownHostsOf({ "alpha.example" }));
    EXPECT_EQ(test::noticeOf(*model), "success: Created known_hosts file");
    EXPECT_FALSE(showsEmptyState()) << "the new file's first entry is selected";
    // The count is still 1 after everything settles, so one click leads to one creation.
    EXPECT_EQ(creates.count(), 1);
}

TEST_F(KnownHostsTab, ShowingTheTabLoadsKnownHostsOnceForEachWorkspace)
{
    // createModel presets no entries, unlike modelWith, so showing the tab must start the load
    // itself.
    model = &createModel();
    auto &loads = fakes.knownHostsStorage->calls.loadEntries;
    showTab();
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return loads.count() == 1; }));
    loads[0].gate.resolve(test::knownHostsOf({ "alpha.example" }));
    EXPECT_EQ(view->sidebar()->title(), "1 entry");

    // A second view over the same model and workspace must not reload. processEvents gives any
    // queued load a chance to start before the count is checked.
    delete view;
    showTab();
    QApplication::processEvents();
    EXPECT_EQ(loads.count(), 1);

    // A new SSH directory counts as a new workspace, so a second load starts with the new path as
    // its first argument.
    model->setSSHDirectoryPath("/elsewhere");
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return loads.count() == 2; }));
    EXPECT_EQ(std::get<0>(loads[1].arguments), "/elsewhere");
    // Resolved empty so that no call is left pending when the test ends.
    loads[1].gate.resolve({});
}

TEST_F(KnownHostsTab, TheDeleteSheetRemovesItsOwnEntryAndGoesWhenTheEntryDoes)
{
    const QList<SSHKnownHostEntry> entries = test::knownHostsOf({ "alpha.example", "beta.example", "gamma.example" });
    auto &deletes = fakes.knownHostsStorage->calls.deleteEntry;

    // The selection moved while the sheet was open: the sheet's entry is removed all the same.
    modelWith(entries, entries.at(1).id());
    showTab();
    QPointer<DeleteSSHKnownHostView> sheet = openDeleteSheet();
    ASSERT_TRUE(sheet);
    // Gamma is selected after the sheet opened on beta. deleteEntry below must still receive beta,
    // the entry the sheet was opened for.
    model->setSelectedKnownHostEntryID(entries.at(2).id());
    pressKey(sheet, Qt::Key_Return);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return deletes.count() == 1; }));
    EXPECT_EQ(std::get<0>(deletes[0].arguments), entries.at(1));
    // While deleteEntry waits at its gate, the sheet or its default button is disabled, so a
    // second Return cannot queue another removal.
    EXPECT_FALSE(sheet->isEnabled() && sheet->defaultButton()->isEnabled()) << "inert while removing";
    deletes[0].gate.resolve();
    // The reload after the removal returns alpha and gamma. The sheet closes only then, and gamma,
    // selected during the wait, stays selected.
    fakes.knownHostsStorage->calls.loadEntries.last().gate.resolve({ entries.at(0), entries.at(2) });
    EXPECT_TRUE(waitUntilGone(sheet));
    EXPECT_EQ(test::noticeOf(*model), "success: Removed beta.example from known_hosts");
    EXPECT_EQ(model->selectedKnownHostEntryID(), entries.at(2).id());

    // The entry went from the list (a reload) while the sheet was open: the sheet goes with it.
    sheet = openDeleteSheet();
    ASSERT_TRUE(sheet);
    // Replacing both the original and the shown list acts as a reload without gamma. The sheet
    // must close on its own, no sheet stays active, and no further deleteEntry call is made.
    model->setOriginalKnownHostEntries({ entries.at(0) });
    model->setKnownHostEntries({ entries.at(0) });
    EXPECT_TRUE(waitUntilGone(sheet));
    EXPECT_EQ(view->activeSheet(), std::nullopt);
    EXPECT_EQ(deletes.count(), 1);
}

TEST_F(KnownHostsTab, TheDeleteSheetNamesTheLineTypeAndFingerprint)
{
    const QList<SSHKnownHostEntry> entries = test::knownHostsOf({ "# header", "", "|1|a2V5|aGFzaA==" });
    modelWith(entries, entries.first().id());
    showTab();
    QPointer<DeleteSSHKnownHostView> sheet = openDeleteSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), 460);
    EXPECT_EQ(sheet->titleBlock()->title(), "Remove Known Host Entry");
    EXPECT_EQ(sheet->titleBlock()->subtitle(), "Hashed Host (Line 3) (Line 3)");
    // explanation is static and takes the entry, so its text is checked apart from the sheet; the
    // key type and fingerprint in it come from that entry.
    EXPECT_EQ(DeleteSSHKnownHostView::explanation(entries.first()),
              "This removes line 3 (ED25519 \u2014 " + entries.first().fingerprint()
                  + ") from known_hosts so SSH can accept a new host key on next connection.");
    EXPECT_EQ(sheet->defaultButton()->title(), "Remove Entry");
    EXPECT_EQ(sheet->defaultButton()->tone(), AppButtonTone::destructive);

    // In read-only mode, confirming puts the error on the sheet's error line and never calls
    // deleteEntry. The sheet is rejected afterwards so it does not outlive the test.
    model->setReadOnlyModeEnabled(true);
    harness.click(sheet->defaultButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    EXPECT_EQ(sheet->errorLine()->text(), "Operation is unavailable. Exit Read-only mode to perform it.");
    EXPECT_EQ(fakes.knownHostsStorage->calls.deleteEntry.count(), 0u);
    sheet->reject();
}

TEST_F(KnownHostsTab, TheScanSheetPassesTheHostAsTypedAndTheParsedPort)
{
    struct Case {
        QString host;
        QString port;
        std::optional<int> scannedPort; // none: "Scan" stays disabled
    };
    // The host is passed untouched, spaces included. The port is trimmed, may carry a leading
    // plus, and must parse to 1 through 65535; an empty port falls back to 22. For example, " 22 "
    // scans 22 and "+2222" scans 2222, while "0", "65536", "-1" and "22a" keep Scan disabled, as
    // does an empty or whitespace-only host.
    const Case cases[] = {
        { "example.com", "22", 22 },     { "example.com", "", 22 },      { "example.com", " 22 ", 22 },
        { "example.com", "+2222", 2222 }, { "  h  ", "22", 22 },         { "", "22", std::nullopt },
        { " \t ", "22", std::nullopt },   { "example.com", "0", std::nullopt }, { "example.com", "65536", std::nullopt },
        { "example.com", "-1", std::nullopt }, { "example.com", "22a", std::nullopt },
    };
    modelWith(test::knownHostsOf({ "alpha.example" }));
    showTab();
    auto &scans = fakes.knownHostsStorage->calls.scanHost;
    // answerWith makes every scan resolve with foundKeys right away, so the cases need not open
    // gates.
    scans.answerWith(foundKeys());
    for (const Case &c : cases) {
        SCOPED_TRACE((c.host + "|" + c.port).toStdString());
        QPointer<ScanSSHKnownHostView> sheet = openScanSheet();
        ASSERT_TRUE(sheet);
        // Each case opens a fresh sheet, whose port field starts at 22 whatever the previous case
        // typed.
        EXPECT_EQ(sheet->portField()->text(), "22");
        typeInto(harness, sheet->hostField(), c.host);
        // The true flag makes the typed port replace the preset 22 instead of appending to it.
        // That is why the empty case falls back to 22 and "+2222" parses as 2222.
        typeInto(harness, sheet->portField(), c.port, true);
        EXPECT_EQ(sheet->defaultButton()->isEnabled(), c.scannedPort.has_value());
        const std::size_t before = scans.count();
        // Return triggers the default button only while it is enabled. For refused input,
        // processEvents lets any stray scan start before the count is compared.
        pressKey(sheet, Qt::Key_Return);
        if (c.scannedPort) {
            // Found keys appearing means the answered scan has finished. Exactly one new call must
            // carry the host as typed and the parsed port.
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return !sheet->foundKeys().isEmpty(); }));
            ASSERT_EQ(scans.count(), before + 1);
            EXPECT_EQ(scans.last().arguments, std::make_tuple(c.host, *c.scannedPort));
        } else {
            QApplication::processEvents();
            EXPECT_EQ(scans.count(), before);
        }
        sheet->reject();
    }
    // No case presses Add, so addHostKeys is never called.
    EXPECT_EQ(fakes.knownHostsStorage->calls.addHostKeys.count(), 0u) << "nothing was confirmed";
}

// What was scanned is shown and added only on "Add"; an edit of the host or port drops it.
TEST_F(KnownHostsTab, TheScanSheetAddsTheKeysItShowedOnlyWhenConfirmed)
{
    modelWith(test::knownHostsOf({ "alpha.example" }));
    showTab();
    auto &scans = fakes.knownHostsStorage->calls.scanHost;
    auto &additions = fakes.knownHostsStorage->calls.addHostKeys;
    QPointer<ScanSSHKnownHostView> sheet = openScanSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->defaultButton()->title(), "Scan");
    EXPECT_FALSE(sheet->foundKeysBlock()->isVisible());
    // The surrounding spaces in the host reach the final notice unchanged.
    typeInto(harness, sheet->hostField(), " git.example ");
    pressKey(sheet, Qt::Key_Return);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return scans.count() == 1; }));
    scans[0].gate.resolve(foundKeys());

    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->foundKeysBlock()->isVisible(); }));
    // Each key is listed as type then fingerprint, with the type padded so the fingerprints line
    // up. "ED25519" gets two spaces and "ECDSA" four, so both fingerprints start at column 9.
    EXPECT_EQ(sheet->foundKeysBlock()->text(), "ED25519  SHA256:one\nECDSA    SHA256:two");
    EXPECT_TRUE(sheet->foundKeysBlock()->textEdit()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(sheet->defaultButton()->title(), "Add");
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    // The host field stays editable after a scan, and any edit drops the results, as the port edit
    // below shows.
    EXPECT_TRUE(sheet->hostField()->isEnabled());
    EXPECT_EQ(additions.count(), 0u);

    // Editing the port hides the found keys and turns Add back into Scan. The Return that follows
    // therefore starts a second scan instead of adding.
    typeInto(harness, sheet->portField(), "2222", true);
    EXPECT_FALSE(sheet->foundKeysBlock()->isVisible());
    EXPECT_EQ(sheet->defaultButton()->title(), "Scan");
    pressKey(sheet, Qt::Key_Return);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return scans.count() == 2; }));
    EXPECT_EQ(additions.count(), 0u) << "an edit drops the keys found";
    // The second scan finds only the ECDSA key, so Add must send exactly that list and not the
    // first scan's.
    scans[1].gate.resolve(foundKeys().mid(1));
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->defaultButton()->title() == "Add"; }));

    harness.click(sheet->defaultButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return additions.count() == 1; }));
    EXPECT_EQ(std::get<0>(additions[0].arguments), foundKeys().mid(1));
    additions[0].gate.resolve(foundKeys().mid(1));
    // Adding triggers a reload. The sheet closes once that reload resolves, and the notice counts
    // one key and names its fingerprint.
    fakes.knownHostsStorage->calls.loadEntries.last().gate.resolve(test::knownHostsOf({ "alpha.example" }));
    ASSERT_TRUE(waitUntilGone(sheet));
    EXPECT_EQ(test::noticeOf(*model), "success: Added 1 host key for  git.example : SHA256:two");
}

TEST_F(KnownHostsTab, TheScanSheetSaysWhyAPortCannotBeScanned)
{
    modelWith({});
    showTab();
    QPointer<ScanSSHKnownHostView> sheet = openScanSheet();
    ASSERT_TRUE(sheet);
    typeInto(harness, sheet->hostField(), "example.com");
    // The reason label is looked up by object name; it stays hidden while the port holds its
    // preset value.
    const auto *reason = sheet->findChild<QLabel *>("scanPortReason");
    ASSERT_NE(reason, nullptr);
    EXPECT_FALSE(reason->isVisible());
    // 99999 is above 65535, so the reason appears and Scan is disabled; the valid 2222 then hides
    // the reason and enables Scan again.
    typeInto(harness, sheet->portField(), "99999", true);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), "The port must be from 1 to 65535.");
    EXPECT_FALSE(sheet->defaultButton()->isEnabled());
    typeInto(harness, sheet->portField(), "2222", true);
    EXPECT_FALSE(reason->isVisible());
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    sheet->reject();
}

TEST_F(KnownHostsTab, AFailedScanKeepsTheSheetOpenWithWhatWasTyped)
{
    modelWith({});
    showTab();
    QPointer<ScanSSHKnownHostView> sheet = openScanSheet();
    ASSERT_TRUE(sheet);
    // The subtitle is the display form of the known_hosts path inside the model's SSH directory.
    EXPECT_EQ(sheet->titleBlock()->subtitle(), SSHWorkspacePath::knownHostsDisplayPath(model->sshDirectoryPath()));
    // The sheet does not refuse this host, so a scan call is made; the fake storage then fails it
    // with invalidHostToScan.
    typeInto(harness, sheet->hostField(), "-oProxyCommand=x");
    harness.click(sheet->defaultButton());
    auto &scans = fakes.knownHostsStorage->calls.scanHost;
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return scans.count() == 1; }));
    // The host field is locked while the scan is pending.
    EXPECT_FALSE(sheet->hostField()->isEnabled());
    // After the failure, the error line shows the error's message and the host field unlocks. Its
    // text is kept so it can be corrected.
    scans[0].gate.fail(SSHKnownHostsError::invalidHostToScan());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return sheet->errorLine()->isVisible(); }));
    EXPECT_EQ(sheet->errorLine()->text(), "Enter a valid hostname or IP address to scan.");
    EXPECT_TRUE(sheet->hostField()->isEnabled());
    EXPECT_EQ(sheet->hostField()->text(), "-oProxyCommand=x");
    sheet->reject();
}
