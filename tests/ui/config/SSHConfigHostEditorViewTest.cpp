/*
 * Tests the SSH config Host editor sheet in two settings: alone, with a fake save action and a
 * manual clock, and opened from a real Config tab over a temporary workspace, where saves reach
 * the config file on disk. The isolated tests check titles, widths and heights, focus and Tab
 * order, keyboard handling, the add menu, and how a save request is built, blocked, failed and
 * retried. The Config-tab tests check the exact bytes written, which entry is selected afterwards,
 * and what f.sshG resolves. They also check how the sheet reacts when another writer changes the
 * file, deletes the block or switches the workspace while it is open.
 */
#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigHostEditorView.h"
#include "config/SSHConfigPropertyEditorRow.h"
#include "config/SSHConfigPropertyList.h"
#include "config/SSHConfigView.h"
#include "config/SSHConfigWriter.h"
#include "kit/controls/AppButton.h"
#include "kit/forms/AppFormMenuButton.h"
#include "kit/forms/AppFormMenuControl.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/controls/AppFormPlainIconButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/controls/BusyIndicator.h"
#include "kit/panes/DetailTitle.h"

#include "AwaitTask.h"
#include "FakeServices.h"
#include "Gate.h"
#include "ModelTest.h"
#include "RealConfigTab.h"
#include "TempWorkspace.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "SheetTesting.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

using Save = test::FakeMethod<void, SSHConfigHostSaveRequest>;

// Builds the entry that edit mode opens on: a Host web block with Host, HostName and User lines.
// The Host line becomes the alias, so the sheet shows only HostName and User as rows.
SSHConfigEntry webEntry()
{
    return SSHConfigEntry::assembled(QStringLiteral("/c:1:web"),
             QStringLiteral("web"),
             1,
             { { "1", "Host", "web", "host" }, { "2", "HostName", "web.example", "hostname" },
               { "3", "User", "deploy", "user" } });
}

// Shows a plain parent window, opens sheets over it, and routes each save through the fake Save
// method. Every request is logged with a gate that the test resolves or fails.
struct SheetFixture {
    // openSheet needs a shown window to put the sheet over, so the harness gets one before any
    // test opens a sheet.
    SheetFixture() { harness.show(new QWidget); }

    // Opens the sheet in add mode. The IdentityFile options are optional; the Return-key test
    // passes one so an IdentityFile row has a menu to open.
    SSHConfigHostEditorView *openAdd(QList<SSHConfigIdentityFileOption> options = {})
    {
        return openSheet(harness, new SSHConfigHostEditorView(QStringLiteral("~/.ssh/config"), std::move(options),
                                                              saveAction(), harness.window(), clock));
    }
    // Opens the sheet in edit mode on the given entry, with no IdentityFile options.
    SSHConfigHostEditorView *openEdit(const SSHConfigEntry &entry)
    {
        return openSheet(harness, new SSHConfigHostEditorView(entry, QStringLiteral("~/.ssh/config"), {}, saveAction(),
                                                              harness.window(), clock));
    }
    // The lambda captures this, so the fixture must outlive every sheet it opened. It hands back
    // the fake's result, so the sheet waits on the gate the test controls.
    SSHConfigHostEditorView::SaveAction saveAction()
    {
        return [this](SSHConfigHostSaveRequest request) { return save(std::move(request)); };
    }

    // Calls failPending on the log, so no logged save is left waiting when a test ends without
    // resolving its gate.
    ~SheetFixture() { log.failPending(); }

    WidgetHarness harness;
    test::CallLog log;
    Save save { log, QStringLiteral("save") };
    // The sheet and the test share this clock. Tests count the timers waiting on it and advance it
    // by hand.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// Looks the alias field up by object name. Tests dereference the result directly, so a renamed
// field fails loudly.
AppFormTextField *aliasField(QWidget *sheet) { return sheet->findChild<AppFormTextField *>(QStringLiteral("hostAlias")); }

} // namespace

TEST(SSHConfigHostEditorView, AddAndEditOpenWithTheirTextsAndRows)
{
    SheetFixture f;
    struct Case {
        bool edit;
        const char *title;
        const char *save;
        const char *helper;
        const char *alias;
        QStringList rows;
    };
    // Add mode starts with an empty alias and four default rows. Edit mode starts from webEntry,
    // with alias web and only its non-Host lines as rows.
    const Case cases[] = {
        { false, "Add Host Entry", "Add Host",
          "The new Host block will be appended to the end of the config file with a blank line before it.", "",
          { "HostName", "User", "Port", "IdentityFile" } },
        { true, "Edit Host Entry", "Save Changes", "Changes will replace the selected Host block in the config file.",
          "web", { "HostName", "User" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // A QPointer lets waitUntilGone see the sheet being deleted after reject.
        QPointer<SSHConfigHostEditorView> sheet = c.edit ? f.openEdit(webEntry()) : f.openAdd();
        EXPECT_EQ(sheet->width(), 660);
        EXPECT_EQ(sheet->titleBlock()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(sheet->titleBlock()->subtitle(), QStringLiteral("~/.ssh/config"));
        EXPECT_EQ(sheet->defaultButton()->title(), QString::fromUtf8(c.save));
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("helperText"))->text(), QString::fromUtf8(c.helper));
        EXPECT_EQ(aliasField(sheet)->text(), QString::fromUtf8(c.alias));
        EXPECT_TRUE(aliasField(sheet)->lineEdit()->hasFocus());
        // The whole alias is selected, so typing replaces it. In add mode the selection is the
        // empty string.
        EXPECT_EQ(aliasField(sheet)->lineEdit()->selectedText(), QString::fromUtf8(c.alias));
        QStringList rows;
        for (const auto &row : sheet->state()->properties())
            rows.append(row.name);
        EXPECT_EQ(rows, c.rows);
        // Only edit mode starts savable, because add mode opens with an empty alias.
        EXPECT_EQ(sheet->defaultButton()->isEnabled(), c.edit);
        EXPECT_TRUE(sheet->findChild<BusyIndicator *>(QStringLiteral("busyIndicator"))->isHidden());
        sheet->reject();
        // Each case must close its sheet before the next opens over the same window.
        EXPECT_TRUE(waitUntilGone(sheet));
    }
}

// Checks layout: the row scroll area spans the full 660 width, content is inset by 24, and the
// rows area stays between 220 and 320 pixels high.
TEST(SSHConfigHostEditorView, TheRowsReachTheSheetsEdgesInAScrollAreaOf220To320)
{
    SheetFixture f;
    SSHConfigHostEditorView *sheet = f.openAdd();
    // A screen with room for the whole sheet.
    sheet->setAvailableHeight(1000);
    auto *rows = sheet->findChild<QScrollArea *>(QStringLiteral("propertyScrollArea"));
    // The scroll area starts at x 0 and is 660 wide, while the alias field, the first row and the
    // right edge of the default button sit 24 from the sheet's edges.
    EXPECT_EQ(rows->mapTo(sheet, QPoint(0, 0)).x(), 0);
    EXPECT_EQ(rows->width(), 660);
    const QPoint field = aliasField(sheet)->mapTo(sheet, QPoint(0, 0));
    EXPECT_EQ(field.x(), 24);
    EXPECT_EQ(sheet->propertyList()->rowsInOrder().first()->mapTo(sheet, QPoint(0, 0)).x(), 24);
    EXPECT_EQ(sheet->defaultButton()->mapTo(sheet, QPoint(0, 0)).x() + sheet->defaultButton()->width(), 660 - 24);
    EXPECT_GE(rows->height(), 220);

    const int sheetHeight = sheet->height();
    const int rowsHeight = rows->height();
    // Each call takes the first still-unused keyword, so eight calls add eight distinct rows,
    // twelve in all.
    for (int i = 0; i < 8; ++i)
        sheet->state()->addProperty(sheet->state()->availablePropertyDefinitions().first().name);
    // The rows area stops growing at 320, and the sheet grows by exactly what the rows area
    // gained.
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return rows->height() == 320; }));
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return sheet->height() == sheetHeight + 320 - rowsHeight; }));
    EXPECT_TRUE(rows->verticalScrollBar()->isVisible());
    // After an add, the scroll position is at its maximum.
    EXPECT_EQ(rows->verticalScrollBar()->value(), rows->verticalScrollBar()->maximum())
        << "the row just added is scrolled into view";

    // On a shorter screen the rows give up room first, down to one row; then the whole scrolls.
    auto *body = sheet->findChild<QScrollArea *>(QStringLiteral("sheetBodyArea"));
    // The available height is set 150 below the sheet's full height. The rows area absorbs it all
    // (320 - 150 = 170), the sheet matches the available height exactly, and the body does not
    // scroll.
    sheet->setAvailableHeight(sheetHeight + 320 - rowsHeight - 150);
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return rows->height() == 320 - 150; }));
    EXPECT_EQ(sheet->height(), sheetHeight + 320 - rowsHeight - 150);
    EXPECT_FALSE(body->verticalScrollBar()->isVisible());
    // The smallest the rows area may get: one row plus the list's vertical inset above and below.
    const int oneRow = sheet->propertyList()->rowsInOrder().first()->height() + 2 * SSHConfigPropertyList::verticalInset;
    // This leaves 100 pixels less than a sheet with a one-row area needs. The rows stop at oneRow,
    // the body scroll bar takes over, and the sheet still equals the available height.
    sheet->setAvailableHeight(sheetHeight - rowsHeight + oneRow - 100);
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return rows->height() == oneRow; }));
    EXPECT_TRUE(body->verticalScrollBar()->isVisible());
    EXPECT_EQ(sheet->height(), sheetHeight - rowsHeight + oneRow - 100);
}

// Puts the widest keyword in the first row and checks that every picker and the picker menu show
// each keyword in full.
TEST(SSHConfigHostEditorView, EveryKeywordReadsWholeInItsPickerAndItsMenuWithinTheSheet)
{
    SheetFixture f;
    SSHConfigHostEditorView *sheet = f.openAdd();
    SSHConfigHostEditorState *state = sheet->state();
    const QUuid first = state->properties().first().id;
    const QFontMetrics metrics(sheet->findChild<AppFormMenuPicker *>(QStringLiteral("propertyPicker"))->font());
    QString longest;
    // Widest is measured in pixels with the picker's own font, not by character count.
    for (const SSHConfigHostPropertyDefinition &definition : SSHConfigHostPropertyDefinition::all()) {
        if (metrics.horizontalAdvance(definition.name) > metrics.horizontalAdvance(longest))
            longest = definition.name;
    }
    // Two more rows give several pickers to compare.
    for (const QString &name : { QStringLiteral("PasswordAuthentication"), QStringLiteral("PubkeyAuthentication") })
        state->addProperty(name);
    state->setPropertyName(first, longest);
    // Processing events and grabbing the window settles the layout before any width is read.
    QApplication::processEvents();
    (void)f.harness.grab();

    const QList<SSHConfigPropertyEditorRow *> rows = sheet->propertyList()->rowsInOrder();
    const int pickerWidth = rows.first()->findChild<AppFormMenuPicker *>(QStringLiteral("propertyPicker"))->width();
    EXPECT_GE(pickerWidth, metrics.horizontalAdvance(longest));
    for (SSHConfigPropertyEditorRow *row : rows) {
        auto *picker = row->findChild<AppFormMenuPicker *>(QStringLiteral("propertyPicker"));
        SCOPED_TRACE(picker->selectedTitle().toStdString());
        EXPECT_EQ(picker->displayedTitle(), picker->selectedTitle());
        // Every picker gets the widest keyword's width, so the value fields start at the same x.
        EXPECT_EQ(picker->width(), pickerWidth) << "the values line up";
        // Even with the widest keyword, each remove button ends inside the 24-pixel right margin.
        EXPECT_LE(row->findChild<QWidget *>(QStringLiteral("propertyRemove"))->mapTo(sheet, QPoint(0, 0)).x()
                      + row->findChild<QWidget *>(QStringLiteral("propertyRemove"))->width(),
                  660 - 24);
    }

    // The menu of the row that holds the longest keyword offers it whole.
    auto *picker = rows.first()->findChild<AppFormMenuPicker *>(QStringLiteral("propertyPicker"));
    // The picker creates its menu on click, so menu() is checked only after clicking.
    f.harness.click(picker);
    ASSERT_NE(picker->menu(), nullptr);
    QMenu *menu = picker->menu();
    const QFontMetrics menuMetrics(menu->font());
    bool offersLongest = false;
    for (QAction *action : menu->actions()) {
        offersLongest = offersLongest || action->text() == longest;
        // Every action's geometry is at least as wide as its text in the menu's font.
        EXPECT_GE(menu->actionGeometry(action).width(), menuMetrics.horizontalAdvance(action->text()))
            << action->text().toStdString();
    }
    EXPECT_TRUE(offersLongest);
    menu->close();
}

// Checks that a blank alias or a duplicate keyword blocks saving, and that the request carries
// exactly what was typed.
TEST(SSHConfigHostEditorView, SavesOnlyABlockWithAnAliasAndUniqueKeywordsAndSendsItAsTyped)
{
    SheetFixture f;
    QPointer<SSHConfigHostEditorView> sheet = f.openAdd();
    AppFormTextField *alias = aliasField(sheet);

    // An alias of spaces only counts as empty: the button is disabled and Return sends nothing.
    typeInto(f.harness, alias, QStringLiteral("   "));
    EXPECT_FALSE(sheet->defaultButton()->isEnabled());
    pressKey(sheet, Qt::Key_Return);
    EXPECT_EQ(f.save.count(), 0u);

    typeInto(f.harness, alias, QStringLiteral("web "));
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    const QList<QUuid> ids = [&] {
        QList<QUuid> list;
        for (const auto &row : sheet->state()->properties())
            list.append(row.id);
        return list;
    }();
    // Renaming the User row to "hostname" clashes with HostName although the case differs, which
    // disables saving.
    sheet->state()->setPropertyName(ids[1], QStringLiteral("hostname"));
    EXPECT_FALSE(sheet->defaultButton()->isEnabled());
    pressKey(sheet, Qt::Key_Return);
    EXPECT_EQ(f.save.count(), 0u);

    // Removing the clashing row is enough to re-enable the button.
    f.harness.click(sheet->propertyList()->row(ids[1])->findChild<AppFormPlainIconButton *>(QStringLiteral("propertyRemove")));
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    pressKey(sheet, Qt::Key_Return);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return f.save.count() == 1; }));
    const SSHConfigHostSaveRequest request = std::get<0>(f.save[0].arguments);
    // The alias is sent as the field holds it, spaces included, not trimmed.
    EXPECT_EQ(request.host, QStringLiteral("   web "));
    // The remaining rows go in their on-screen order with their ids. Empty values are sent too;
    // the removed row is gone.
    EXPECT_EQ(request.properties, (QList<SSHConfigHostPropertyValue> { { ids[0], "HostName", "" },
                                                                      { ids[2], "Port", "" },
                                                                      { ids[3], "IdentityFile", "" } }));

    // The sheet closes only once the save's gate resolves.
    f.save[0].gate.resolve();
    EXPECT_TRUE(waitUntilGone(sheet));
}

// Checks that a failed save keeps the reordered, edited rows, shows the error in the danger
// colour, and that the retry sends the same request.
TEST(SSHConfigHostEditorView, AFailedSaveKeepsEveryInputAndShowsTheErrorInRedUntilTheNextTry)
{
    SheetFixture f;
    SSHConfigHostEditorView *sheet = f.openEdit(webEntry());
    const QUuid user = sheet->state()->properties()[1].id;
    // User is moved above HostName and given "ops", so the test can see that both the order and
    // the value survive the failure.
    sheet->state()->moveProperty(user, SSHConfigPropertyMoveDirection::up);
    sheet->state()->setPropertyValue(user, QStringLiteral("ops"));
    QWidget *addProperty = sheet->findChild<QWidget *>(QStringLiteral("addProperty"));

    f.harness.click(sheet->defaultButton());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return f.save.count() == 1; }));
    // While the save is pending, the alias, the add button and the rows are disabled and the busy
    // indicator is shown.
    EXPECT_FALSE(aliasField(sheet)->isEnabled());
    EXPECT_FALSE(addProperty->isEnabled());
    EXPECT_FALSE(sheet->propertyList()->isEnabled());
    EXPECT_FALSE(sheet->findChild<BusyIndicator *>(QStringLiteral("busyIndicator"))->isHidden());

    // Failing with hostBlockNotFound yields the changed-on-disk message checked below.
    f.save[0].gate.fail(SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound));
    EXPECT_TRUE(WidgetHarness::waitUntil([&] { return !sheet->isPerforming(); }));
    QLabel *error = sheet->errorLine();
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("The selected Host block was changed on disk since SSH config was loaded."));
    // The error text colour follows the theme's danger role rather than a fixed colour.
    EXPECT_TRUE(colorNear(error->palette().color(QPalette::WindowText), Theme(error->palette()).color(ColorRole::danger)));
    EXPECT_TRUE(aliasField(sheet)->isEnabled());
    EXPECT_TRUE(addProperty->isEnabled());
    EXPECT_EQ(aliasField(sheet)->text(), QStringLiteral("web"));
    EXPECT_EQ(sheet->state()->properties()[0].value, QStringLiteral("ops"));
    EXPECT_EQ(sheet->propertyList()->rowsInOrder()[0]->valueField()->text(), QStringLiteral("ops"));

    ASSERT_TRUE(sheet->defaultButton()->isEnabled());
    // The sheet grows by the error line before a person can reach for the button again.
    QApplication::processEvents();
    f.harness.click(sheet->defaultButton());
    // The error line hides as soon as the next attempt starts.
    EXPECT_TRUE(error->isHidden());
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return f.save.count() == 2; }));
    // Nothing was edited between the attempts, so the second request equals the first.
    EXPECT_EQ(std::get<0>(f.save[1].arguments), std::get<0>(f.save[0].arguments));
}

TEST(SSHConfigHostEditorView, ClosingWithAFreezePendingEndsItBeforeTheRowsGo)
{
    SheetFixture f;
    QPointer<SSHConfigHostEditorView> sheet = f.openAdd();
    const QUuid first = sheet->state()->properties().first().id;
    // Moving a row down starts exactly one timer on the manual clock.
    f.harness.click(sheet->propertyList()->row(first)->findChild<AppFormPlainIconButton *>(QStringLiteral("propertyMoveDown")));
    ASSERT_EQ(f.clock->waiting(), 1);

    // Cancelling must stop that timer, leaving none waiting, before the sheet and its rows are
    // deleted.
    f.harness.click(sheet->cancelButton());
    EXPECT_EQ(f.clock->waiting(), 0);
    EXPECT_TRUE(waitUntilGone(sheet));
    // Advancing the clock after the sheet has closed finds no timer left to fire.
    f.clock->advance(std::chrono::seconds(1));
}

// Tab goes from the alias to the add button, then through each row's focus chain in row order, and
// ends at Cancel.
TEST(SSHConfigHostEditorView, TabGoesFromTheAliasThroughTheRowsInTheirOrderToTheButtons)
{
    SheetFixture f;
    SSHConfigHostEditorView *sheet = f.openAdd();
    // A row added and moved after the sheet opened takes its place in the order.
    sheet->state()->addProperty(QStringLiteral("ProxyJump"));
    // ProxyJump is added at the end and moved up one, so it sits between the last two default
    // rows.
    sheet->state()->moveProperty(sheet->state()->properties().last().id, SSHConfigPropertyMoveDirection::up);

    // The add button comes straight after the alias, before any row.
    QList<QWidget *> expected { aliasField(sheet)->lineEdit(), sheet->findChild<QWidget *>(QStringLiteral("addProperty")) };
    for (SSHConfigPropertyEditorRow *row : sheet->propertyList()->rowsInOrder()) {
        for (QWidget *widget : row->focusChain()) {
            // Hidden or disabled widgets are skipped. A widget with a focus proxy is expected to
            // hand focus to that proxy.
            if (widget->isVisible() && widget->isEnabled())
                expected.append(widget->focusProxy() ? widget->focusProxy() : widget);
        }
    }
    expected << sheet->cancelButton();

    // Cancel is the last stop while the empty alias keeps the default button disabled.
    aliasField(sheet)->lineEdit()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> order { QApplication::focusWidget() };
    // The loop stops when focus wraps back to the alias. It is capped at one stop past the
    // expected list in case focus never wraps.
    while (order.size() <= expected.size()) {
        pressKey(sheet, Qt::Key_Tab);
        if (QApplication::focusWidget() == order.first())
            break;
        order.append(QApplication::focusWidget());
    }
    EXPECT_EQ(order, expected);
}

TEST(SSHConfigHostEditorView, TheAddMenuListsUnusedKeywordsAndIsDisabledWhenNoneIsLeft)
{
    SheetFixture f;
    SSHConfigHostEditorView *sheet = f.openAdd();
    auto *addProperty = sheet->findChild<AppFormMenuButton *>(QStringLiteral("addProperty"));
    // The add button has a fixed width of 190.
    EXPECT_EQ(addProperty->width(), 190);

    f.harness.click(addProperty);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The menu lists 55 keywords, none of them used by the four default rows, starting with
    // IdentitiesOnly.
    EXPECT_EQ(menu->actions().size(), 55);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("IdentitiesOnly"));
    // Triggering the second action appends PasswordAuthentication as a fifth row.
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(sheet->state()->properties().last().name, QStringLiteral("PasswordAuthentication"));
    EXPECT_EQ(sheet->propertyList()->rowsInOrder().size(), 5);

    // Adding every remaining keyword leaves none available, which disables the button. Freeing one
    // by removing a row enables it again.
    while (!sheet->state()->availablePropertyDefinitions().isEmpty())
        sheet->state()->addProperty(sheet->state()->availablePropertyDefinitions().first().name);
    EXPECT_FALSE(addProperty->isEnabled());
    sheet->state()->removeProperty(sheet->state()->properties().first().id);
    EXPECT_TRUE(addProperty->isEnabled());
}

using RealConfigFixture = test::RealConfigTab;

// A new block with only an alias is appended after a blank line as a lone Host line, and the model
// then selects it.
TEST(SSHConfigHostEditorFromTheConfigTab, ANewBlockWithOnlyItsAliasIsWrittenAsTheHostLineAloneAndSelected)
{
    RealConfigFixture f("# mine\nHost old\n    HostName old.example\n");
    QPointer<SSHConfigHostEditorView> sheet = f.openFromConfigTab<SSHConfigHostEditorView>("configAddHostButton");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleBlock()->title(), QStringLiteral("Add Host Entry"));
    typeInto(f.harness, aliasField(sheet), QStringLiteral("x"));
    f.harness.click(sheet->defaultButton());

    // If the sheet stays open, the model's config error message is printed.
    ASSERT_TRUE(waitUntilGone(sheet)) << f.model->configErrorMessage().value_or(QString()).toStdString();
    // The four default rows have empty values and are not written; the file's existing text is
    // untouched.
    EXPECT_EQ(f.workspace.read("config"), "# mine\nHost old\n    HostName old.example\n\nHost x\n");
    ASSERT_TRUE(f.model->selectedConfigEntry());
    EXPECT_EQ(f.model->selectedConfigEntry()->host(), QStringLiteral("x"));
}

TEST(SSHConfigHostEditorFromTheConfigTab, AnEditedBlockKeepsItsCommentAndTakesItsRowsInTheirNewOrderAndStaysSelected)
{
    RealConfigFixture f("Host web\n    # production\n    HostName web.example\n    User deploy\n\nHost other\n    User o\n");
    ASSERT_EQ(f.model->configEntries().size(), 2);
    // The first entry is selected so the edit button opens the sheet on Host web.
    f.model->setSelectedConfigEntryID(f.model->configEntries().first().id());
    QPointer<SSHConfigHostEditorView> sheet = f.openFromConfigTab<SSHConfigHostEditorView>("configEditButton");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->state()->host(), QStringLiteral("web"));
    SSHConfigPropertyEditorRow *user = sheet->propertyList()->rowsInOrder().at(1);
    // Moving User up swaps it with HostName; the comment inside the block stays at its place.
    f.harness.click(user->findChild<AppFormPlainIconButton *>(QStringLiteral("propertyMoveUp")));
    f.harness.click(sheet->defaultButton());

    ASSERT_TRUE(waitUntilGone(sheet)) << f.model->configErrorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(f.workspace.read("config"),
              "Host web\n    # production\n    User deploy\n    HostName web.example\n\nHost other\n    User o\n");
    ASSERT_TRUE(f.model->selectedConfigEntry());
    EXPECT_EQ(f.model->selectedConfigEntry()->host(), QStringLiteral("web"));
    // The resolved output is checked for lowercase keywords with their values, so both moved lines
    // still take effect.
    const QString resolved = f.sshG(QStringLiteral("web"));
    EXPECT_TRUE(resolved.contains(QStringLiteral("\nuser deploy\n"))) << resolved.toStdString();
    EXPECT_TRUE(resolved.contains(QStringLiteral("\nhostname web.example\n"))) << resolved.toStdString();
}

TEST(SSHConfigHostEditorFromTheConfigTab, AValueSshRefusesStaysInTheSheetWithSshsReasonAndNothingIsWritten)
{
    const QByteArray web = "Host web\n    HostName web.example\n\n";
    struct Case {
        QByteArray original;
        QString port;
        QString error;      // "<config>" stands for the config's path
        bool readableBySSH; // as the file stays
    };
    // Port 99999 is refused by its value, and the file stays readable. UseKeychain in another
    // block is refused by its line, and the file stays unreadable, so it is not resolved
    // afterwards.
    const Case cases[] = {
        { web + "Host other\n    User o\n", "99999", "Bad port '99999'.", true },
        // A line the edit never touched is named by its place; the edit moved it one line down.
        { web + "Host other\n    UseKeychain yes\n", "2222",
          "<config> line 5 (Host other): Bad configuration option: usekeychain", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        RealConfigFixture f(c.original);
        f.model->setSelectedConfigEntryID(f.model->configEntries().first().id());
        QPointer<SSHConfigHostEditorView> sheet = f.openFromConfigTab<SSHConfigHostEditorView>("configEditButton");
        ASSERT_TRUE(sheet);
        sheet->state()->addProperty(QStringLiteral("Port"));
        // Processing events lets the new Port row's widgets exist before the last row is read.
        QCoreApplication::processEvents();
        SSHConfigPropertyEditorRow *port = sheet->propertyList()->rowsInOrder().last();
        typeInto(f.harness, port->findChild<AppFormTextField *>(QStringLiteral("propertyValue")), c.port);
        f.harness.click(sheet->defaultButton());

        auto *error = sheet->findChild<QLabel *>(QStringLiteral("errorLine"));
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return error->isVisible(); }));
        // The "<config>" placeholder is swapped for the real path of the workspace's config file.
        EXPECT_EQ(error->text(), QString(c.error).replace(QStringLiteral("<config>"), f.workspace.filePath("config")));
        EXPECT_TRUE(sheet->isVisible());
        // A refused save leaves the file byte for byte as it was.
        EXPECT_EQ(f.workspace.read("config"), c.original);
        if (c.readableBySSH)
            EXPECT_TRUE(f.sshG(QStringLiteral("other")).contains(QStringLiteral("\nuser o\n")));
    }
}

namespace {

// Baseline file: Host web with HostName and Port 22, then Host other.
const QByteArray webAndOther = "Host web\n    HostName web.example\n    Port 22\n\nHost other\n    User o\n";
const QString changedOnDisk = QStringLiteral("The selected Host block was changed on disk since SSH config was loaded.");
const QString webGone = QStringLiteral("Host web is no longer in SSH config.");
const QString webTwice = QStringLiteral("Host web is in SSH config more than once now; nothing was changed.");

// Opens the editor on Host web from the Config tab and types 2222 over its Port.
QPointer<SSHConfigHostEditorView> editWebWithPort2222(RealConfigFixture &f)
{
    f.model->setSelectedConfigEntryID(f.model->configEntries().first().id());
    QPointer<SSHConfigHostEditorView> sheet = f.openFromConfigTab<SSHConfigHostEditorView>("configEditButton");
    // Returns a null pointer when the sheet did not open; callers assert on it.
    if (sheet) {
        SSHConfigPropertyEditorRow *port = sheet->propertyList()->rowsInOrder().at(1);
        typeInto(f.harness, port->valueField(), QStringLiteral("2222"), true);
    }
    return sheet;
}

// The sheet is open with the alias, the typed Port and the error line.
void expectEverythingTypedWith(SSHConfigHostEditorView *sheet, const QString &error)
{
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->errorLine()->text(), error);
    EXPECT_EQ(aliasField(sheet)->text(), QStringLiteral("web"));
    const QList<SSHConfigPropertyEditorRow *> rows = sheet->propertyList()->rowsInOrder();
    // The rows are exactly HostName then Port, with the typed value of each.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->valueField()->text(), QStringLiteral("web.example"));
    EXPECT_EQ(rows.at(1)->valueField()->text(), QStringLiteral("2222"));
}

} // namespace

// Another program changes the file while the editor is open. A block found by its text, wherever
// it now is, takes the rows at once. A block changed on disk is refused, and the sheet keeps
// everything typed with the refusal and what the next save does: apply the rows to the block as
// the file now has it, found by its Host line, which undoes the other program's change to it;
// without exactly one such block nothing is written.
TEST(SSHConfigHostEditorFromTheConfigTab, ARefusedSaveKeepsTheSheetAndTheNextAppliesTheRowsToTheBlockAsItNowStands)
{
    // This sentence follows changedOnDisk only when the next press can still apply the rows to a
    // single block named web.
    const QString saveAgain =
        QStringLiteral(" Press Save Changes again to replace Host web as it is now on disk with the rows above.");
    const QByteArray withPort2222 = QByteArray(webAndOther).replace("Port 22\n", "Port 2222\n");
    const QByteArray editedOnDisk = QByteArray(webAndOther).replace("web.example", "web2.example");
    struct Case {
        const char *name;
        QByteArray onDisk; // as the other program leaves the file
        QString firstRefusal; // empty: the first save goes through
        QString nextRefusal; // empty: the save after the refusal goes through
        QByteArray written; // by the save that goes through
    };
    // Example, "block edited in its place": the first save is refused; the next writes
    // withPort2222, restoring web.example over the other program's web2.example.
    const Case cases[] = {
        { "block unchanged", QByteArray(webAndOther).replace("User o\n", "User o2\n"), {}, {},
          QByteArray(withPort2222).replace("User o\n", "User o2\n") },
        { "block unchanged, two lines added above", "# one\n# two\n" + webAndOther, {}, {},
          "# one\n# two\n" + withPort2222 },
        { "block edited in its place", editedOnDisk, changedOnDisk + saveAgain, {}, withPort2222 },
        { "block edited, two lines added above", "# one\n# two\n" + editedOnDisk, changedOnDisk + saveAgain, {},
          "# one\n# two\n" + withPort2222 },
        { "Host line renamed", QByteArray(webAndOther).replace("Host web\n", "Host webserver\n"),
          changedOnDisk + " " + webGone, webGone, {} },
        { "block removed", "Host other\n    User o\n", changedOnDisk + " " + webGone, webGone, {} },
        { "block edited and its Host line now twice", editedOnDisk + "\nHost web\n    User w\n",
          changedOnDisk + " " + webTwice, webTwice, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RealConfigFixture f(webAndOther);
        QPointer<SSHConfigHostEditorView> sheet = editWebWithPort2222(f);
        ASSERT_TRUE(sheet);
        // The other program's write happens after the sheet has opened, so the sheet's view of the
        // file is stale.
        f.workspace.write(QStringLiteral("config"), c.onDisk, 0600);

        if (!c.firstRefusal.isEmpty()) {
            ASSERT_TRUE(f.pressUntilRefusedWith(sheet, c.firstRefusal))
                << (sheet ? sheet->errorLine()->text().toStdString() : "closed");
            expectEverythingTypedWith(sheet, c.firstRefusal);
            EXPECT_EQ(f.workspace.read("config"), c.onDisk);
            // The model's notice carries only changedOnDisk, without the extra sentence shown in
            // the sheet.
            EXPECT_EQ(test::noticeOf(*f.model), "danger: Unable to update SSH config host: " + changedOnDisk);
        }

        if (!c.nextRefusal.isEmpty()) {
            ASSERT_TRUE(f.pressUntilRefusedWith(sheet, c.nextRefusal))
                << (sheet ? sheet->errorLine()->text().toStdString() : "closed");
            expectEverythingTypedWith(sheet, c.nextRefusal);
            EXPECT_EQ(test::noticeOf(*f.model), "danger: Unable to update SSH config host: " + c.nextRefusal);
            // A second refusal still writes nothing. The case then stops without a final save.
            EXPECT_EQ(f.workspace.read("config"), c.onDisk) << "nothing is written";
            continue;
        }
        // As in the failed-save test, events are processed so the layout settles before the button
        // is clicked.
        QApplication::processEvents();
        f.harness.click(sheet->defaultButton());
        ASSERT_TRUE(waitUntilGone(sheet)) << test::noticeOf(*f.model).toStdString();
        EXPECT_EQ(test::noticeOf(*f.model), QStringLiteral("success: Updated SSH config host web"));
        EXPECT_EQ(f.workspace.read("config"), c.written);
        ASSERT_TRUE(f.model->selectedConfigEntry());
        EXPECT_EQ(f.model->selectedConfigEntry()->host(), QStringLiteral("web"));
        const QString resolved = f.sshG(QStringLiteral("web"));
        // The written block resolves to the typed port with the sheet's HostName, whatever the
        // other program left.
        EXPECT_TRUE(resolved.contains(QStringLiteral("\nport 2222\n"))) << resolved.toStdString();
        EXPECT_TRUE(resolved.contains(QStringLiteral("\nhostname web.example\n"))) << resolved.toStdString();
    }
}

// Changes the user did not make in the sheet still close it: its block deleted by something else,
// or another workspace chosen, also once a refused save has kept it open.
TEST(SSHConfigHostEditorFromTheConfigTab, TheEditorStillClosesWhenItsBlockIsDeletedElsewhereOrTheWorkspaceChanges)
{
    enum class Then { blockDeleted, workspaceChanged };
    struct Case {
        const char *name;
        std::optional<QByteArray> onDiskBeforeSaving; // none: no save
        QString refusal;
        Then then;
    };
    const Case cases[] = {
        { "deleted", std::nullopt, {}, Then::blockDeleted },
        { "workspace changed", std::nullopt, {}, Then::workspaceChanged },
        { "deleted after a save refused for the block edited and moved",
          "# one\n# two\n" + QByteArray(webAndOther).replace("web.example", "web2.example"),
          changedOnDisk + " Press Save Changes again to replace Host web as it is now on disk with the rows above.",
          Then::blockDeleted },
        { "workspace changed after a save refused for the block removed", "Host other\n    User o\n",
          changedOnDisk + " " + webGone, Then::workspaceChanged },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A second workspace, made for each case, to switch to in the workspace-changed cases.
        const test::TempWorkspace other;
        RealConfigFixture f(webAndOther);
        QPointer<SSHConfigHostEditorView> sheet = editWebWithPort2222(f);
        ASSERT_TRUE(sheet);
        if (c.onDiskBeforeSaving) {
            f.workspace.write(QStringLiteral("config"), *c.onDiskBeforeSaving, 0600);
            // In the refused cases the sheet is kept open by a refusal before the outside change
            // happens.
            ASSERT_TRUE(f.pressUntilRefusedWith(sheet, c.refusal));
        }

        if (c.then == Then::blockDeleted) {
            // The entry named web is found in the model's current list and deleted through the
            // model.
            const QList<SSHConfigEntry> &entries = f.model->configEntries();
            const auto web = std::find_if(entries.begin(), entries.end(),
                                          [](const SSHConfigEntry &entry) { return entry.host() == QStringLiteral("web"); });
            ASSERT_NE(web, entries.end());
            test::awaitTask(f.model->deleteConfigEntry(*web));
        } else {
            test::awaitTask(f.model->changeSSHDirectory(other.path()));
        }
        // Whether or not a refusal came first, the sheet closes on its own.
        EXPECT_TRUE(waitUntilGone(sheet));
    }
}

// In each kind of pull-down, Space and Down open the menu, while Return leaves it closed and saves
// the sheet.
TEST(SSHConfigHostEditorView, ReturnSavesWhileAPullDownHasTheFocusWhereSpaceAndDownOpenIt)
{
    const char *pullDowns[] = { "propertyPicker", "propertyIdentityFileMenu", "addProperty" };
    for (const char *name : pullDowns) {
        SCOPED_TRACE(name);
        SheetFixture f;
        // One IdentityFile option gives the IdentityFile row a menu to open.
        QPointer<SSHConfigHostEditorView> sheet = f.openAdd({ { "id_work", "~/.ssh/id_work" } });
        typeInto(f.harness, aliasField(sheet), QStringLiteral("web"));
        AppFormMenuControl *pullDown = nullptr;
        // Several rows share an object name, so the first visible control with that name is used.
        for (AppFormMenuControl *control : sheet->findChildren<AppFormMenuControl *>(name)) {
            if (!pullDown && control->isVisible())
                pullDown = control;
        }
        ASSERT_NE(pullDown, nullptr);

        for (const Qt::Key opens : { Qt::Key_Space, Qt::Key_Down }) {
            pullDown->setFocus(Qt::TabFocusReason);
            pressKey(sheet, opens);
            // Opening is checked through menu(); closing must return it to null before the next
            // key.
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return pullDown->menu() != nullptr; }));
            pullDown->menu()->close();
            ASSERT_TRUE(WidgetHarness::waitUntil([&] { return pullDown->menu() == nullptr; }));
        }
        pullDown->setFocus(Qt::TabFocusReason);
        pressKey(sheet, Qt::Key_Return);
        // Return does not open the menu; it goes to the sheet's default button and sends the typed
        // alias.
        EXPECT_EQ(pullDown->menu(), nullptr);
        ASSERT_TRUE(WidgetHarness::waitUntil([&] { return f.save.count() == 1; }));
        EXPECT_EQ(std::get<0>(f.save[0].arguments).host, QStringLiteral("web"));
    }
}
