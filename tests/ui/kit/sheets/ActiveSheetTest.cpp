/*
 * Tests ActiveSheet, which opens at most one window-modal dialog at a time over an owner widget.
 * It remembers which enum case is open and, optionally, the id of the item that sheet acts on. The
 * tests drive present, dismiss, dismissIfGone and rebind, and read the outcome through current()
 * and through QPointer guards on the dialogs.
 */
#include "WidgetHarness.h"
#include "kit/sheets/ActiveSheet.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Two cases to present; their values only tell the open sheets apart.
enum class Sheet { edit, add };

} // namespace

TEST(ActiveSheet, ShowsOneSheetAtATimeAndForgetsItsCaseWhenItCloses)
{
    WidgetHarness harness;
    QWidget *owner = harness.show(new QWidget);
    ActiveSheet<Sheet> sheets(owner);
    int built = 0;
    // The factory counts its calls, so the test can prove that a refused present never builds a
    // dialog.
    const auto make = [&] {
        ++built;
        return new QDialog;
    };

    const QPointer<QDialog> first = sheets.present(Sheet::edit, make, "a");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), owner);
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(sheets.current(), Sheet::edit);

    // While a sheet is open, a second present returns null and does not call the factory.
    EXPECT_EQ(sheets.present(Sheet::add, make), nullptr);
    EXPECT_EQ(built, 1) << "nothing is built while a sheet is open";

    first->reject();
    EXPECT_EQ(sheets.current(), std::nullopt);
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return !first; })) << "deleted once closed";
    // When the factory returns null, nothing is opened and no case is remembered.
    EXPECT_EQ(sheets.present(Sheet::add, [] { return nullptr; }), nullptr);
    EXPECT_EQ(sheets.current(), std::nullopt) << "a case without a sheet opens nothing";
}

TEST(ActiveSheet, IsDismissedWhenTheItemItActsOnIsGoneAndOnlyThen)
{
    WidgetHarness harness;
    QWidget *owner = harness.show(new QWidget);
    ActiveSheet<Sheet> sheets(owner);

    // A sheet about no item stays whatever goes.
    sheets.present(Sheet::add, [] { return new QDialog; });
    // The predicate answers whether an item still exists. Saying no to every id would dismiss a
    // bound sheet, but this one was presented with no id and stays.
    sheets.dismissIfGone([](const QString &) { return false; });
    EXPECT_EQ(sheets.current(), Sheet::add);
    sheets.dismiss();
    EXPECT_EQ(sheets.current(), std::nullopt);

    const QPointer<QDialog> edit = sheets.present(Sheet::edit, [] { return new QDialog; }, "a");
    QStringList asked;
    // The predicate is asked once, and only about the bound id.
    sheets.dismissIfGone([&](const QString &id) {
        asked << id;
        return id == "a";
    });
    EXPECT_EQ(asked, QStringList { "a" });
    EXPECT_EQ(sheets.current(), Sheet::edit) << "its item is still there";

    sheets.dismissIfGone([](const QString &id) { return id == "b"; });
    EXPECT_EQ(sheets.current(), std::nullopt);
    // dismissIfGone rejects the dialog, so its result reads Rejected through the still-valid
    // pointer.
    EXPECT_TRUE(edit && edit->result() == QDialog::Rejected) << "closed as its Cancel would";
}

TEST(ActiveSheet, AReboundSheetGoesWithItsNewItemAndOneBoundToNoneOnlyWhenDismissed)
{
    WidgetHarness harness;
    QWidget *owner = harness.show(new QWidget);
    ActiveSheet<Sheet> sheets(owner);

    sheets.present(Sheet::edit, [] { return new QDialog; }, "a");
    // After rebind only item b decides: b existing keeps the sheet, and a missing later dismisses
    // it.
    sheets.rebind("b");
    sheets.dismissIfGone([](const QString &id) { return id == "b"; });
    EXPECT_EQ(sheets.current(), Sheet::edit) << "the old item is gone, the new one is there";
    sheets.dismissIfGone([](const QString &id) { return id == "a"; });
    EXPECT_EQ(sheets.current(), std::nullopt);

    sheets.present(Sheet::edit, [] { return new QDialog; }, "a");
    // Rebinding to no id makes dismissIfGone ignore the sheet, so only an explicit dismiss closes
    // it.
    sheets.rebind(std::nullopt);
    sheets.dismissIfGone([](const QString &) { return false; });
    EXPECT_EQ(sheets.current(), Sheet::edit);
    sheets.dismiss();
    EXPECT_EQ(sheets.current(), std::nullopt);

    // A rebind while no sheet is open is dropped. The add sheet presented next has no id and
    // survives a predicate that says nothing exists.
    sheets.rebind("c");
    const QPointer<QDialog> next = sheets.present(Sheet::add, [] { return new QDialog; });
    sheets.dismissIfGone([](const QString &) { return false; });
    EXPECT_EQ(sheets.current(), Sheet::add) << "a binding made with no sheet open is not kept for the next";
    next->reject();
}
