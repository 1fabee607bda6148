#include "ConfigScreenTest.h"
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
