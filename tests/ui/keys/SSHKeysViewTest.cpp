/*
 * Tests of the SSH keys tab, driven through a widget harness over a model from the ModelTest
 * fixture. They check how search, list choice, loading and errors change the sidebar title, the
 * list area's state and the detail pane. Each test puts keys on the model, builds and shows an
 * SSHKeysView, then acts through clicks, typing or model setters and reads both the widgets and
 * the model back. Loads go to fake key storage and a fake agent service. Their recorded calls hold
 * gates that the test resolves to finish a load, so the in-flight state can be checked before
 * completion.
 */
#include "keys/SSHKeyDetailView.h"
#include "keys/SSHKeyList.h"
#include "keys/SSHKeyListModel.h"
#include "keys/SSHKeyRowDelegate.h"
#include "keys/SSHKeysSidebar.h"
#include "keys/SSHKeysView.h"
#include "kit/lists/AppListView.h"
#include "kit/controls/AppPopoverOptionButton.h"
#include "kit/lists/ListArea.h"
#include "kit/controls/PopoverOptionMenu.h"
#include "kit/controls/SearchField.h"

#include "ModelTest.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

using namespace velmora;
using test::keyItem;

namespace {

// Builds one key per name, in the given order, all with the same fixed timestamp and kind; an
// empty list gives no keys.
QList<SSHKeyItem> keysNamed(const QStringList &names, SSHKeyKind kind = SSHKeyKind::completePair)
{
    QList<SSHKeyItem> keys;
    for (const QString &name : names)
        keys.append(keyItem(name, "2024-01-01T00:00:00Z", kind));
    return keys;
}

// Fixture that owns the harness, the model pointer and the current view; tests that show the view
// again delete the old one themselves first.
class KeysTab : public test::ModelTest {
protected:
    // The tab over a model that holds these keys as loaded from its workspace.
    void showTab(const QList<SSHKeyItem> &pairs, const QList<SSHKeyItem> &others = {},
                 std::optional<QString> selected = std::nullopt)
    {
        model = &createModel();
        model->setKeys(pairs);
        model->setOtherKeys(others);
        model->setSelectedKeyID(std::move(selected));
        // Recording the current workspace as already loaded before the view exists keeps showing
        // the view from starting a load; the first-show loading test builds its model without this
        // and sees a load.
        model->setLoadedKeysDirectoryPath(model->sshDirectoryPath());
        showView();
    }
    // The view is created with plain new at a fixed 960×620 size, and events are processed so
    // layout and any load-on-show have run before assertions.
    void showView()
    {
        view = new SSHKeysView(*model);
        view->resize(960, 620);
        harness.show(view);
        QApplication::processEvents();
    }

    SSHKeysSidebar *sidebar() const { return view->sidebar(); }
    AppListView *list() const { return sidebar()->keyList()->view(); }
    QString emptyStateTitle() const { return view->detail()->emptyStateView()->titleLabel()->text(); }
    bool showsEmptyState() const { return view->detail()->emptyStateView()->isVisible(); }
    // Centre of the row's visual rect, moved up 4 pixels so the click lands clear of the spacing
    // at the row's bottom.
    QPoint inRow(int row) const { return list()->visualRect(list()->model()->index(row, 0)).center() - QPoint(0, 4); }

    AppModel *model = nullptr;
    WidgetHarness harness;
    SSHKeysView *view = nullptr;
};

} // namespace

// Beta is selected by ID, then typing "alp" leaves only alpha; the list shows no selected row and
// the detail asks to select a key, yet the model still holds beta.
TEST_F(KeysTab, ASearchThatHidesTheSelectedKeyKeepsItSelectedInTheModel)
{
    showTab(keysNamed({ "alpha", "beta", "gamma" }), {}, "/w/beta");
    EXPECT_EQ(list()->shownSelectedRow(), 1);
    EXPECT_FALSE(showsEmptyState());

    harness.click(sidebar()->searchField()->lineEdit());
    harness.type("alp");
    EXPECT_EQ(model->searchText(), "alp");
    EXPECT_EQ(sidebar()->title(), "1 key");
    EXPECT_EQ(list()->shownSelectedRow(), std::nullopt);
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(emptyStateTitle(), "Select a Key");
    EXPECT_EQ(model->selectedKeyID(), "/w/beta");

    // The field and the model's search text are cleared separately, after which beta's row and
    // detail come back.
    sidebar()->searchField()->setText({});
    model->setSearchText({});
    EXPECT_EQ(sidebar()->title(), "3 keys");
    EXPECT_EQ(list()->shownSelectedRow(), 1);
    EXPECT_EQ(view->detail()->key()->id, "/w/beta");

    // Counts selection-change signals: clicking the already selected row must emit none, while
    // clicking gamma's row selects it.
    QSignalSpy selections(model, &AppModel::selectedKeyIDChanged);
    harness.click(list()->viewport(), inRow(1));
    EXPECT_EQ(selections.count(), 0) << "the selected row clicked again";
    harness.click(list()->viewport(), inRow(2));
    EXPECT_EQ(model->selectedKeyID(), "/w/gamma");
    EXPECT_EQ(view->detail()->key()->id, "/w/gamma");
}

// Five pairs and two private keys in the other list; "zzz" matches nothing, leaving a blank list
// area, and "b" matches b1 and b2.
TEST_F(KeysTab, TheTitleCountsShownKeysWhileTheFilterCountsWholeLists)
{
    showTab(keysNamed({ "a1", "a2", "a3", "b1", "b2" }), keysNamed({ "lone", "solo" }, SSHKeyKind::privateKey));
    EXPECT_EQ(sidebar()->title(), "5 keys");
    model->setSearchText("zzz");
    EXPECT_EQ(sidebar()->title(), "0 keys");
    EXPECT_EQ(sidebar()->keyList()->area()->state(), ListArea::State::blank);
    model->setSearchText("b");
    EXPECT_EQ(sidebar()->title(), "2 keys");

    // a1 is hidden by the "b" search; choosing row 0, the current Pairs list, must leave the
    // selection alone.
    model->setSelectedKeyID("/w/a1"); // hidden by the search
    harness.click(sidebar()->filterMenu());
    harness.click(sidebar()->filterMenu()->rows().value(0));
    EXPECT_EQ(model->selectedKeyID(), "/w/a1") << "the current list chosen again keeps the selection";

    // The menu's counts cover whole lists regardless of the search: Pairs (5) and Other (2) while
    // "b" is active.
    harness.click(sidebar()->filterMenu());
    const QList<AppPopoverOptionButton *> rows = sidebar()->filterMenu()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->title(), "Pairs (5)");
    EXPECT_TRUE(rows[0]->isSelected());
    EXPECT_EQ(rows[1]->title(), "Other (2)");
    harness.click(rows[1]);
    EXPECT_EQ(model->selectedKeyList(), SSHKeyListKind::otherKeys);
    EXPECT_FALSE(sidebar()->filterMenu()->isPresented());
    // Neither "lone" nor "solo" contains "b", so the other list shows 0 until the search is
    // cleared.
    EXPECT_EQ(sidebar()->title(), "0 keys") << "still searching for \"b\"";
    model->setSearchText({});
    EXPECT_EQ(sidebar()->title(), "2 keys");
}

// Table of load and error combinations, each mapped to the list area state and the detail's
// empty-state title, with empty meaning a key is shown.
TEST_F(KeysTab, LoadingAndErrorsTakeTheListsPlaceAndTheDetailPanes)
{
    using State = ListArea::State;
    struct Case {
        const char *name;
        bool hasKeys;
        bool selected;
        bool loading;
        std::optional<QString> error;
        State list;
        QString emptyState; // empty: the key is shown
    };
    const QString error = "Unable to load SSH keys: The SSH workspace directory does not exist: ~/.ssh";
    const Case cases[] = {
        { "first load", false, false, true, std::nullopt, State::loading, "Loading SSH Keys" },
        { "a later operation on the shown key", true, true, true, std::nullopt, State::loading, "" },
        { "loading after an error", false, false, true, error, State::loading, "Loading SSH Keys" },
        { "load error", false, false, false, error, State::error, "SSH Keys Unavailable" },
        { "an error of another operation", true, true, false, "Unable to delete work: busy", State::error, "" },
        { "keys, none selected", true, false, false, std::nullopt, State::list, "Select a Key" },
        { "empty workspace", false, false, false, std::nullopt, State::blank, "Select a Key" },
    };
    // Each case builds a fresh tab, and so a fresh model, then deletes the view at the end.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showTab(c.hasKeys ? keysNamed({ "work", "home" }) : QList<SSHKeyItem> {}, {},
                c.selected ? std::optional<QString>("/w/work") : std::nullopt);
        // The storage call count before this case, so the case's own load call is found at that
        // index.
        const std::size_t loads = fakes.keyStorage->calls.loadKeys.count();
        if (c.loading) {
            model->loadKeys();
            // Waits because the model may report loading only after events are processed.
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return model->isLoadingKeys(); }));
        }
        // The error is set after loading starts: "loading after an error" shows that loading takes
        // the list area even with an error present.
        model->setKeyErrorMessage(c.error);

        const ListArea *area = sidebar()->keyList()->area();
        EXPECT_EQ(area->state(), c.list);
        if (c.list == State::error) {
            EXPECT_EQ(area->errorView()->titleLabel()->text(), "Unable to Load SSH Keys");
            EXPECT_EQ(area->errorView()->messageLabel()->text(), *c.error);
        }
        EXPECT_EQ(showsEmptyState(), !c.emptyState.isEmpty());
        if (!c.emptyState.isEmpty())
            EXPECT_EQ(emptyStateTitle(), c.emptyState);
        if (c.emptyState == "SSH Keys Unavailable")
            EXPECT_EQ(view->detail()->emptyStateView()->messageLabel()->text(), *c.error);
        // Generate is disabled and Refresh shows its spinner exactly while a load is in flight.
        EXPECT_EQ(sidebar()->generateButton()->isEnabled(), !c.loading);
        EXPECT_EQ(sidebar()->refreshButton()->isLoading(), c.loading);

        if (c.loading) {
            // Finishes the load with one key and an empty agent fingerprint set; afterwards the
            // area shows the error if one was set, otherwise the list.
            fakes.keyStorage->calls.loadKeys[loads].gate.resolve({ keysNamed({ "work" }), {} });
            fakes.agentService->calls.loadedFingerprints.last().gate.resolve({});
            EXPECT_FALSE(model->isLoadingKeys());
            EXPECT_EQ(area->state(), c.error ? State::error : State::list);
        }
        delete view;
    }
}

// No loaded workspace is recorded here, and the agent answers every fingerprint request with an
// empty set.
TEST_F(KeysTab, ShowingTheTabLoadsTheKeysOnceForEachWorkspace)
{
    model = &createModel();
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    auto &loadKeys = fakes.keyStorage->calls.loadKeys;
    showView();
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return loadKeys.count() == 1; }));
    loadKeys[0].gate.resolve({ keysNamed({ "work" }), {} });
    EXPECT_EQ(sidebar()->title(), "1 key");
    // With nothing selected before the load, the first loaded key becomes selected.
    EXPECT_EQ(model->selectedKeyID(), "/w/work");

    // A new view over the same workspace must not load again.
    delete view;
    showView(); // the tab chosen again
    QApplication::processEvents();
    EXPECT_EQ(loadKeys.count(), 1);

    // Changing the workspace path starts a second load whose first argument is the new path.
    model->setSSHDirectoryPath("/elsewhere");
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return loadKeys.count() == 2; }));
    EXPECT_EQ(std::get<0>(loadKeys[1].arguments), "/elsewhere");
    loadKeys[1].gate.resolve({});

    // Once the view is hidden, a further path change starts no load.
    view->hide();
    model->setSSHDirectoryPath("/third");
    QApplication::processEvents();
    EXPECT_EQ(loadKeys.count(), 2) << "a hidden tab loads nothing";
}

TEST_F(KeysTab, TheSidebarsButtonsReloadAndOpenTheGenerateSheet)
{
    showTab(keysNamed({ "work" }));
    std::optional<SSHKeysSidebarSheet> routed;
    // The factory records which sheet was requested and returns a bare dialog, which the test then
    // rejects to close it.
    sidebar()->setSheetFactory([&](SSHKeysSidebarSheet sheet) {
        routed = sheet;
        return new QDialog;
    });
    harness.click(sidebar()->generateButton());
    EXPECT_EQ(routed, SSHKeysSidebarSheet::generateKey);
    EXPECT_EQ(sidebar()->activeSheet(), SSHKeysSidebarSheet::generateKey);
    sidebar()->activeSheetDialog()->reject();

    const std::size_t loads = fakes.keyStorage->calls.loadKeys.count();
    harness.click(sidebar()->refreshButton());
    // Refresh must start exactly one more storage load.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return fakes.keyStorage->calls.loadKeys.count() == loads + 1; }));
}

TEST_F(KeysTab, RowsShareOneHeightAndLongNamesStopBeforeTheBadges)
{
    QList<SSHKeyItem> keys = keysNamed({ "work" });
    // An 80-character name, a 200-character comment with a second line and a long type stress the
    // row layout; loading its fingerprint into the agent makes the agent badge appear.
    SSHKeyItem verbose = keyItem(QString(80, 'w'), "2024-01-01T00:00:00Z");
    verbose.comment = QString(200, 'c') + "\nsecond line";
    verbose.type = "ECDSA-SK";
    keys.append(verbose);
    showTab(keys);
    model->setLoadedAgentFingerprints({ verbose.fingerprint });

    const QRect first = list()->visualRect(list()->model()->index(0, 0));
    const QRect second = list()->visualRect(list()->model()->index(1, 0));
    EXPECT_EQ(first.height(), second.height());
    // Rows touch with no gap between visual rects, so any spacing lies inside each row's rect.
    EXPECT_EQ(second.top(), first.bottom() + 1);

    // The delegate lays out within the row rect less the bottom row spacing.
    const QRectF row = QRectF(second).adjusted(0, 0, 0, -SSHKeyList::rowSpacing);
    const auto parts = SSHKeyRowDelegate::layout(row, verbose, true);
    EXPECT_LE(parts.name.right() + SSHKeyRowDelegate::spacing, parts.agentBadge.left());
    EXPECT_EQ(parts.comment.width(), parts.name.width());
    // Half a pixel of slack allows for fractional rects.
    EXPECT_LE(parts.agentBadge.right() + SSHKeyRowDelegate::spacing, parts.typeBadge.left() + 0.5);
    EXPECT_LE(parts.typeBadge.right(), row.right() - SSHKeyRowDelegate::horizontalPadding + 0.5);
    // Passing false for the agent flag leaves the agent badge rect empty.
    EXPECT_TRUE(SSHKeyRowDelegate::layout(row, verbose, false).agentBadge.isEmpty());

    // Sends a synthetic tooltip request at a viewport point with its matching global position, as
    // a hover would.
    const auto askForToolTip = [&](QPointF point) {
        QHelpEvent help(QEvent::ToolTip, point.toPoint(), list()->viewport()->mapToGlobal(point.toPoint()));
        QApplication::sendEvent(list()->viewport(), &help);
    };
    askForToolTip(parts.agentBadge.center());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Loaded in ssh-agent");
    askForToolTip(parts.name.center());
    // Over the name there is no tooltip, and hiding the tooltip may take a moment, hence the wait.
    EXPECT_TRUE(WidgetHarness::waitUntil([] { return !QToolTip::isVisible(); }));
}

TEST_F(KeysTab, AnAgentChangeRepaintsOnlyTheRowsWhoseBadgeItTurns)
{
    showTab(keysNamed({ "a", "b", "c" }));
    // Row a starts with its badge on; the next change adds c and a fingerprint that matches no
    // row.
    model->setLoadedAgentFingerprints({ "SHA256:a" });
    const SSHKeyListModel *rows = sidebar()->keyList()->rows();
    QSignalSpy repaints(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);

    model->setLoadedAgentFingerprints({ "SHA256:a", "SHA256:c", "SHA256:elsewhere" });
    // Only c's badge turns on, so exactly one dataChanged for row 2 and no reset; the unmatched
    // fingerprint causes no repaint.
    ASSERT_EQ(repaints.count(), 1);
    EXPECT_EQ(repaints.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_TRUE(rows->index(2).data(SSHKeyListModel::isLoadedInAgentRole).toBool());
    EXPECT_FALSE(rows->index(1).data(SSHKeyListModel::isLoadedInAgentRole).toBool());
}
