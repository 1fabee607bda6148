/*
 * Tests for SSHConfigPropertyList, which shows one editor row for each property of an
 * SSHConfigHostEditorState other than the Host line. The tests change things in two ways: through
 * the widgets, by clicking and typing, and directly on the state with setPropertyName and
 * moveProperty. They then check that the row widgets, focus, picker, caption, key button and
 * arrows follow the change. The menu helpers read whichever popup is open and pick an entry by its
 * shown title. ListFixture builds the state over an entry from entryWith and shows the list at a
 * fixed width.
 */
#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigPropertyEditorRow.h"
#include "config/SSHConfigPropertyList.h"
#include "kit/forms/AppFormMenuButton.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/controls/AppFormPlainIconButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/text/ElidedLabel.h"

#include "ManualClock.h"
#include "QtPrinters.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Null when no popup is open or the popup is not a QMenu.
QMenu *openMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

// The titles of the open menu as shown, "&&" read as the one "&" it stands for.
QStringList menuTitles()
{
    QStringList titles;
    // With no open menu the list stays empty, so a lookup in it finds nothing.
    if (QMenu *menu = openMenu()) {
        for (const QAction *action : menu->actions())
            titles.append(QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    return titles;
}

// Titles are matched in their shown form, so "R&D" finds an action whose text is "R&&D". The
// ASSERT macros here only return from this helper; they do not end the test.
void chooseInMenu(const QString &title)
{
    QMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    const int index = int(menuTitles().indexOf(title));
    ASSERT_GE(index, 0) << qPrintable(title);
    // The index is valid for actions() because menuTitles appends exactly one title per action, in
    // the same order.
    menu->actions()[index]->trigger();
    menu->close();
    // Closing the menu and processing events lets the list react to the triggered action before
    // the test reads it back.
    QApplication::processEvents();
}

// Each name becomes a field after the Host field, so row 0 of the list is the first name given;
// for example, entryWith({ "HostName", "User" }) gives rows HostName and User.
SSHConfigEntry entryWith(const QStringList &names)
{
    QList<SSHConfigField> fields { { "h", "Host", "h", "host" } };
    for (const QString &name : names)
        fields.append({ name, name, {}, name.toLower() });
    return SSHConfigEntry::assembled(QStringLiteral("/c:1:h"), QStringLiteral("h"), 1, fields);
}

// The initializer builds state before list, which the member order below allows; the list keeps a
// pointer to state.
struct ListFixture {
    explicit ListFixture(const SSHConfigEntry &entry, QList<SSHConfigIdentityFileOption> options = {})
        : state(entry, std::make_shared<ManualClock>())
    {
        list = harness.show(new SSHConfigPropertyList(&state, std::move(options)));
        // A fixed width gives a stable layout, so the y positions compared in the tests are
        // reproducible.
        list->setFixedWidth(660);
        QApplication::processEvents();
    }

    // rowsInOrder is read on every call, so after a move row(i) returns whichever widget now sits
    // at index i.
    [[nodiscard]] SSHConfigPropertyEditorRow *row(int index) const { return list->rowsInOrder().at(index); }
    template<typename W>
    [[nodiscard]] W *in(int index, const char *name) const
    {
        // Returns null when the row has no child with that object name.
        return row(index)->findChild<W *>(QString::fromLatin1(name));
    }

    WidgetHarness harness;
    SSHConfigHostEditorState state;
    SSHConfigPropertyList *list = nullptr;
};

} // namespace

TEST(SSHConfigPropertyList, AFocusedValueKeepsFocusCaretAndTextWhileItsRowMovesAndIsRenamed)
{
    ListFixture f(entryWith({ "HostName", "User", "Port" }));
    SSHConfigPropertyEditorRow *user = f.row(1);
    AppFormTextField *field = user->valueField();
    // Recorded before the move, so the moved row can be checked to take exactly the place row 0
    // had.
    const int firstY = f.row(0)->y();

    field->setFocus(Qt::TabFocusReason);
    f.harness.type(QStringLiteral("deploy"));
    // Caret at 2 in "deploy" means the next typed text goes after "de".
    field->lineEdit()->setCursorPosition(2);
    f.harness.click(f.in<AppFormPlainIconButton>(1, "propertyMoveUp"));

    // If the widget were rebuilt, focus, caret and typed text would all be lost, which the next
    // checks would catch.
    ASSERT_EQ(f.row(0), user) << "the row's widget is kept, not made again";
    EXPECT_EQ(user->y(), firstY);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), QStringLiteral("deploy"));
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 2);

    // The rename comes from the state while the field has focus, not from the picker.
    f.state.setPropertyName(user->rowID(), QStringLiteral("IdentityFile"));
    f.harness.type(QStringLiteral("x"));
    EXPECT_TRUE(field->isFocused());
    // "de" + "x" + "ploy" = "dexploy": the caret survived the rename and the typed text reached
    // the state.
    EXPECT_EQ(f.state.property(user->rowID())->value, QStringLiteral("dexploy"));
}

TEST(SSHConfigPropertyList, ARowFollowsItsKeywordWithPickerCaptionKeyButtonAndRemoveName)
{
    ListFixture f(entryWith({ "HostName", "User" }));
    auto *picker = f.in<AppFormMenuPicker>(0, "propertyPicker");
    auto *keyButton = f.in<AppFormIconMenuButton>(0, "propertyIdentityFileMenu");
    auto *caption = f.in<ElidedLabel>(0, "propertyCaption");
    auto *remove = f.in<AppFormPlainIconButton>(0, "propertyRemove");
    // The key button shows only for IdentityFile rows.
    EXPECT_TRUE(keyButton->isHidden());
    EXPECT_EQ(caption->text(), QStringLiteral("Real IP address or DNS name"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove HostName"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove property"));

    f.harness.click(picker);
    // The picker lists the row's own keyword first and leaves out keywords held by other rows,
    // here User.
    const QStringList offered = menuTitles();
    EXPECT_EQ(offered.first(), QStringLiteral("HostName"));
    EXPECT_FALSE(offered.contains(QStringLiteral("User")));
    chooseInMenu(QStringLiteral("IdentityFile"));

    EXPECT_EQ(f.state.properties().first().name, QStringLiteral("IdentityFile"));
    EXPECT_EQ(picker->selectedTitle(), QStringLiteral("IdentityFile"));
    EXPECT_FALSE(keyButton->isHidden());
    EXPECT_EQ(caption->text(), QStringLiteral("Private key path"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove IdentityFile"));

    // A keyword from the file that the catalogue lacks shows as written.
    f.state.setPropertyName(f.row(0)->rowID(), QStringLiteral("UseKeychain"));
    // Leaving IdentityFile hides the key button again.
    EXPECT_TRUE(keyButton->isHidden());
    EXPECT_EQ(picker->selectedTitle(), QStringLiteral("UseKeychain"));
    EXPECT_EQ(caption->text(), QStringLiteral("Custom SSH config field"));
}

TEST(SSHConfigPropertyList, TheKeyButtonOffersTheLoadedKeysAndItsChoiceReplacesTheValue)
{
    {
        ListFixture f(entryWith({ "IdentityFile" }));
        auto *keyButton = f.in<AppFormIconMenuButton>(0, "propertyIdentityFileMenu");
        // The first fixture lives only in this block and is gone before the second one is built.
        EXPECT_FALSE(keyButton->isEnabled());
        EXPECT_EQ(shownToolTip(keyButton), QStringLiteral("No loaded private keys available"));
    }
    // "R&D" checks that the ampersand is shown literally; "work" and "Work " differ only in case
    // and a trailing space.
    ListFixture f(entryWith({ "IdentityFile" }), { { "R&D", "~/.ssh/r&d" }, { "work", "~/.ssh/work" },
                                                   { "Work ", "/keys/work" } });
    auto *keyButton = f.in<AppFormIconMenuButton>(0, "propertyIdentityFileMenu");
    EXPECT_TRUE(keyButton->isEnabled());
    EXPECT_EQ(shownToolTip(keyButton), QStringLiteral("Select loaded private key path"));
    EXPECT_EQ(keyButton->width(), SSHConfigPropertyEditorRow::identityButtonWidth);

    f.row(0)->valueField()->setFocus(Qt::TabFocusReason);
    f.harness.type(QStringLiteral("~/typed"));
    f.harness.click(keyButton);
    // As expected here, "R&D" shows alone, while the two near-duplicate titles get " • " and their
    // path appended.
    EXPECT_EQ(menuTitles(), QStringList({ "R&D", "work \u2022 ~/.ssh/work", "Work  \u2022 /keys/work" }));
    chooseInMenu(QStringLiteral("R&D"));

    // The chosen path replaces the typed "~/typed" entirely, in both the field and the state.
    EXPECT_EQ(f.row(0)->valueField()->text(), QStringLiteral("~/.ssh/r&d"));
    EXPECT_EQ(f.state.properties().first().value, QStringLiteral("~/.ssh/r&d"));
}

TEST(SSHConfigPropertyList, ArrowsShowTheStateAndTabFollowsTheRowsInTheirOrder)
{
    ListFixture f(entryWith({ "HostName", "User", "Port" }));
    const auto arrows = [&](int index) {
        return std::pair(f.in<AppFormPlainIconButton>(index, "propertyMoveUp")->isEnabled(),
                         f.in<AppFormPlainIconButton>(index, "propertyMoveDown")->isEnabled());
    };
    // The first row cannot move up and the last cannot move down; middle rows can do both.
    EXPECT_EQ(arrows(0), std::pair(false, true));
    EXPECT_EQ(arrows(1), std::pair(true, true));
    EXPECT_EQ(arrows(2), std::pair(true, false));

    f.harness.click(f.in<AppFormPlainIconButton>(0, "propertyRemove"));
    ASSERT_EQ(f.list->rowsInOrder().size(), 2);
    // After HostName is removed, User is first and its up arrow turns off.
    EXPECT_EQ(arrows(0), std::pair(false, true));

    // The move is made on the state, so the list has to follow a change it did not start; the
    // order is now Port, User.
    f.state.moveProperty(f.row(1)->rowID(), SSHConfigPropertyMoveDirection::up);
    EXPECT_EQ(f.state.properties().first().name, QStringLiteral("Port"));
    // Past the hidden key button, through the remove button into the next row.
    f.row(0)->valueField()->lineEdit()->setFocus(Qt::TabFocusReason);
    f.harness.key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.in<AppFormPlainIconButton>(0, "propertyRemove"));
    // The freeze holds the up arrow of the row that was first disabled.
    f.harness.key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.in<AppFormPlainIconButton>(1, "propertyMoveDown"));
    // Row 0 is still drawn above row 1, so the layout follows the new order.
    EXPECT_LT(f.row(0)->y(), f.row(1)->y());
}
