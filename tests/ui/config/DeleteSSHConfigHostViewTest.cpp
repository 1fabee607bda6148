#include "ConfigScreenTest.h"
#include "RealConfigTab.h"
#include "SheetTesting.h"

#include "config/DeleteSSHConfigHostView.h"
#include "config/SSHConfigView.h"
#include "kit/panes/DetailTitle.h"

#include <QLabel>

using namespace velmora;
using test::block;

namespace {

class DeleteHostSheet : public test::ConfigScreenTest {
protected:
    DeleteSSHConfigHostView *openDeleteSheet(const SSHConfigEntry &entry)
    {
        view->present(SSHConfigSheet::deleteEntry(entry));
        auto *sheet = view->findChild<DeleteSSHConfigHostView *>();
        EXPECT_TRUE(sheet && activate(sheet));
        return sheet;
    }

    SSHConfigView *view = nullptr;
};

} // namespace

TEST_F(DeleteHostSheet, DeletesItsOwnBlockAndGoesWhenTheBlockDoes)
{
    const QList<SSHConfigEntry> entries = { block("alpha", {}, 1), block("beta", {}, 3), block("gamma", {}, 5) };
    AppModel &model = loadedModel(entries);
    model.setSelectedConfigEntryID(entries.at(1).id());
    view = harness.show(new SSHConfigView(model));
    auto &deletes = fakes.configStorage->calls.apply;

    // The selection moved while the sheet was open: the sheet's block is deleted all the same.
    QPointer<DeleteSSHConfigHostView> sheet = openDeleteSheet(entries.at(1));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), 420);
    EXPECT_EQ(sheet->titleBlock()->title(), "Delete Host Entry");
    EXPECT_EQ(sheet->titleBlock()->subtitle(), "beta");
    EXPECT_EQ(sheet->defaultButton()->title(), "Delete Entry");
    model.setSelectedConfigEntryID(entries.at(2).id());
    pressKey(sheet, Qt::Key_Return);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return deletes.count() == 1; }));
    const auto *removal = std::get_if<SSHConfigMutation::Delete>(&std::get<0>(deletes[0].arguments).change);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->entry, entries.at(1));
    harness.click(sheet->defaultButton());
    deletes[0].gate.resolve();
    fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> { entries.at(0), entries.at(2) });
    EXPECT_TRUE(waitUntilGone(sheet));
    EXPECT_EQ(deletes.count(), 1u) << "a second click while deleting does nothing";
    EXPECT_EQ(test::noticeOf(model), "success: Deleted SSH config host beta");

    // The block went from the list (a reload) while the sheet was open: the sheet goes with it.
    sheet = openDeleteSheet(entries.at(0));
    ASSERT_TRUE(sheet);
    model.setConfigEntries({ entries.at(0), entries.at(2) });
    EXPECT_TRUE(sheet && sheet->isVisible()) << "its block is still there";
    model.setConfigEntries({ entries.at(2) });
    EXPECT_TRUE(waitUntilGone(sheet));
    EXPECT_EQ(view->activeSheet(), std::nullopt);
    EXPECT_EQ(deletes.count(), 1u);
}

namespace {

const QByteArray webAndOther = "Host web\n    HostName web.example\n    User w\n\nHost other\n    User o\n";
const QString changedOnDisk = "The selected Host block was changed on disk since SSH config was loaded.";
const QString webGone = "Host web is no longer in SSH config.";
const QString webTwice = "Host web is in SSH config more than once now; nothing was changed.";

// Opens the delete sheet on Host web from the Config tab.
QPointer<DeleteSSHConfigHostView> deleteWeb(test::RealConfigTab &f)
{
    f.model->setSelectedConfigEntryID(f.model->configEntries().first().id());
    return f.openFromConfigTab<DeleteSSHConfigHostView>("configDeleteButton");
}

} // namespace

// Another program changes the file while the delete sheet is open. A block found by its text,
// wherever it now is, is deleted at once. A block changed on disk is refused, and the sheet stays
// with the refusal and what the next Delete Entry does: delete the block as the file now has it,
// found by its Host line; without exactly one such block nothing is written.
TEST(DeleteHostSheetFromTheConfigTab, ARefusedDeleteKeepsTheSheetAndTheNextDeletesTheBlockAsItNowStands)
{
    const QString deleteAgain = " Press Delete Entry again to remove Host web as it is now on disk.";
    const QByteArray editedOnDisk = QByteArray(webAndOther).replace("web.example", "web2.example");
    struct Case {
        const char *name;
        QByteArray onDisk; // as the other program leaves the file
        QString firstRefusal; // empty: the first delete goes through
        QString nextRefusal; // empty: the delete after the refusal goes through
        QByteArray written; // by the delete that goes through
    };
    const Case cases[] = {
        { "block unchanged, two lines added above", "# one\n# two\n" + webAndOther, {}, {},
          "# one\n# two\n\nHost other\n    User o\n" },
        { "block edited in its place", editedOnDisk, changedOnDisk + deleteAgain, {}, "Host other\n    User o\n" },
        { "block edited and moved below another",
          "Host other\n    User o\n\nHost web\n    HostName web2.example\n    User w\n",
          changedOnDisk + deleteAgain, {}, "Host other\n    User o\n" },
        { "Host line renamed", QByteArray(webAndOther).replace("Host web\n", "Host webserver\n"),
          changedOnDisk + " " + webGone, webGone, {} },
        { "block removed", "Host other\n    User o\n", changedOnDisk + " " + webGone, webGone, {} },
        { "block edited and its Host line now twice", editedOnDisk + "\nHost web\n    User w2\n",
          changedOnDisk + " " + webTwice, webTwice, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::RealConfigTab f(webAndOther);
        QPointer<DeleteSSHConfigHostView> sheet = deleteWeb(f);
        ASSERT_TRUE(sheet);
        f.workspace.write("config", c.onDisk, 0600);

        if (!c.firstRefusal.isEmpty()) {
            ASSERT_TRUE(f.pressUntilRefusedWith(sheet, c.firstRefusal))
                << (sheet ? sheet->errorLine()->text().toStdString() : "closed");
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(f.workspace.read("config"), c.onDisk);
            EXPECT_EQ(test::noticeOf(*f.model), "danger: Unable to delete SSH config host web: " + changedOnDisk);
        }

        if (!c.nextRefusal.isEmpty()) {
            ASSERT_TRUE(f.pressUntilRefusedWith(sheet, c.nextRefusal))
                << (sheet ? sheet->errorLine()->text().toStdString() : "closed");
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(test::noticeOf(*f.model), "danger: Unable to delete SSH config host web: " + c.nextRefusal);
            EXPECT_EQ(f.workspace.read("config"), c.onDisk) << "nothing is written";
            continue;
        }
        QApplication::processEvents();
        f.harness.click(sheet->defaultButton());
        ASSERT_TRUE(waitUntilGone(sheet)) << test::noticeOf(*f.model).toStdString();
        EXPECT_EQ(test::noticeOf(*f.model), "success: Deleted SSH config host web");
        EXPECT_EQ(f.workspace.read("config"), c.written);
        EXPECT_TRUE(f.sshG("web").contains("\nhostname web\n")) << "no block names web";
        EXPECT_TRUE(f.sshG("other").contains("\nuser o\n"));
    }
}

// Changes the user did not make in the sheet still close it: its block deleted by something else,
// or another workspace chosen, also once a refused delete has kept it open and bound it to the
// block as the file now has it.
TEST(DeleteHostSheetFromTheConfigTab, TheSheetStillClosesWhenItsBlockIsDeletedElsewhereOrTheWorkspaceChanges)
{
    enum class Then { blockDeleted, workspaceChanged };
    struct Case {
        const char *name;
        std::optional<QByteArray> onDiskBeforeDeleting; // none: no delete
        QString refusal;
        Then then;
    };
    const Case cases[] = {
        { "deleted", std::nullopt, {}, Then::blockDeleted },
        { "workspace changed", std::nullopt, {}, Then::workspaceChanged },
        { "deleted after a delete refused for the block edited and moved",
          "# one\n# two\n" + QByteArray(webAndOther).replace("web.example", "web2.example"),
          changedOnDisk + " Press Delete Entry again to remove Host web as it is now on disk.", Then::blockDeleted },
        { "workspace changed after a delete refused for the block removed", "Host other\n    User o\n",
          changedOnDisk + " " + webGone, Then::workspaceChanged },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempWorkspace other;
        test::RealConfigTab f(webAndOther);
        QPointer<DeleteSSHConfigHostView> sheet = deleteWeb(f);
        ASSERT_TRUE(sheet);
        if (c.onDiskBeforeDeleting) {
            f.workspace.write("config", *c.onDiskBeforeDeleting, 0600);
            ASSERT_TRUE(f.pressUntilRefusedWith(sheet, c.refusal));
        }

        if (c.then == Then::blockDeleted) {
            const QList<SSHConfigEntry> &entries = f.model->configEntries();
            const auto web = std::find_if(entries.begin(), entries.end(),
                                          [](const SSHConfigEntry &entry) { return entry.host() == "web"; });
            ASSERT_NE(web, entries.end());
            test::awaitTask(f.model->deleteConfigEntry(*web));
        } else {
            test::awaitTask(f.model->changeSSHDirectory(other.path()));
        }
        EXPECT_TRUE(waitUntilGone(sheet));
    }
}
