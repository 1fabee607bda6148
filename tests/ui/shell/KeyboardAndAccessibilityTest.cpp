/*
 * Drives the shown window by keyboard shortcuts and by accessibility actions, and checks that the
 * model follows each one. The fixture answers every fake service, fills the model with keys named
 * by the test, and shows the window through ShellTest. Key presses go to the window's QWindow
 * handle. Toggles go through Qt's accessibility action interface, the way a screen reader would
 * send them. One test follows Ctrl+F, Escape and Down through search and list and across tabs; the
 * other toggles header tab buttons and settings switches.
 */
#include "ShellTest.h"

#include "kit/lists/AppListView.h"
#include "kit/controls/AppSwitch.h"
#include "kit/controls/SearchField.h"
#include "shell/AppShellView.h"
#include "shell/HeaderTabsView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>

using namespace velmora;

namespace {

class KeyboardAndAccessibility : public test::ShellTest {
protected:
    // Answers all four fakes before the model is made, so no launch load is left waiting. All keys
    // share one creation date. It also sets the keys on the model directly and records the model's
    // own SSH directory path as the loaded one.
    MainWindow &showWindowWithKeys(const QStringList &names)
    {
        QList<SSHKeyItem> keys;
        for (const QString &name : names)
            keys.append(test::keyItem(name, "2024-01-01T00:00:00Z"));
        // The keys go in as complete pairs, with no other keys.
        fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory { keys, {} });
        fakes.configStorage->calls.loadEntries.answerWith(QList<SSHConfigEntry> {});
        fakes.knownHostsStorage->calls.loadEntries.answerWith(QList<SSHKnownHostEntry> {});
        fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
        // Kept in the fixture so that the tests can read the model's search text, selection and
        // tab.
        model = &createModel();
        model->setKeys(keys);
        model->setLoadedKeysDirectoryPath(model->sshDirectoryPath());
        return showWindow(createController(*model));
    }

    void press(MainWindow &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the window handle so that the shortcut arrives as a real key event.
        // processEvents then lets any queued reaction run before the test checks anything.
        QTest::keyClick(window.windowHandle(), key, modifiers);
        QApplication::processEvents();
    }

    // The accessibility "Toggle" action, as a screen reader's user takes it.
    static void toggle(QWidget *widget)
    {
        // gtest ASSERTs inside a void helper end only the helper, not the test. Any test checks
        // after the call still run.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QApplication::processEvents();
    }

    // Stays null until showWindowWithKeys runs.
    AppModel *model = nullptr;
};

// Returns the first SearchField under the current tab's root. It is null when that tab has none.
SearchField *searchFieldOf(const MainWindow &window) { return window.shell()->tabRoot()->findChild<SearchField *>(); }

} // namespace

TEST_F(KeyboardAndAccessibility, CtrlFSearchesTheTabEscapeClearsTheSearchAndDownGoesOnToTheList)
{
    MainWindow &window = showWindowWithKeys({ "alpha", "beta", "bravo" });

    press(window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(searchFieldOf(window), nullptr);
    EXPECT_TRUE(searchFieldOf(window)->isFocused());
    // Typed into whatever widget has focus, so the text reaches the field only if Ctrl+F moved
    // focus there.
    QTest::keyClicks(QApplication::focusWidget(), "b");
    EXPECT_EQ(model->searchText(), "b");
    // Escape empties both the field and the model's search text, but focus stays in the field.
    press(window, Qt::Key_Escape);
    EXPECT_EQ(model->searchText(), "");
    EXPECT_EQ(searchFieldOf(window)->text(), "");
    EXPECT_TRUE(searchFieldOf(window)->isFocused());

    QTest::keyClicks(QApplication::focusWidget(), "b");
    // With "b" typed, beta and bravo match and alpha does not, so two keys are shown. Down moves
    // focus to the list and selects the first match.
    press(window, Qt::Key_Down);
    auto *list = window.shell()->tabRoot()->findChild<AppListView *>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->hasFocus());
    ASSERT_EQ(model->displayedKeys().size(), 2);
    EXPECT_EQ(model->selectedKeyID(), model->displayedKeys().constFirst().id) << "the first match is chosen";
    // A second Down selects the last of the two matches.
    press(window, Qt::Key_Down);
    EXPECT_EQ(model->selectedKeyID(), model->displayedKeys().constLast().id);

    // The next tab's own field, and none on Settings.
    press(window, Qt::Key_2, Qt::ControlModifier);
    press(window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(searchFieldOf(window)->isFocused());
    press(window, Qt::Key_4, Qt::ControlModifier);
    press(window, Qt::Key_F, Qt::ControlModifier);
    // Ctrl+4 is the Settings tab, and it has no search field, so Ctrl+F finds nothing to focus.
    EXPECT_EQ(searchFieldOf(window), nullptr);
    EXPECT_EQ(model->selectedTab(), AppTab::settings);
}

TEST_F(KeyboardAndAccessibility, TheToggleActionChangesTheTabAndTheSettingAsAClickWould)
{
    MainWindow &window = showWindowWithKeys({ "alpha" });
    // The header holds one checkable button per tab.
    HeaderTabsView *header = window.shell()->header();

    toggle(header->button(AppTab::settings));
    EXPECT_EQ(model->selectedTab(), AppTab::settings);
    EXPECT_TRUE(header->button(AppTab::settings)->isChecked());
    // The selected tab cannot be toggled off: one tab is always shown.
    toggle(header->button(AppTab::settings));
    EXPECT_EQ(model->selectedTab(), AppTab::settings);
    EXPECT_TRUE(header->button(AppTab::settings)->isChecked());

    // Pairs each switch's object name with the model getter it should change, stored as a pointer
    // to a const member function.
    const struct {
        const char *name;
        bool (AppModel::*value)() const;
    } switches[] = {
        { "readOnlyModeSwitch", &AppModel::isReadOnlyModeEnabled },
        { "confirmPrivateKeyCopySwitch", &AppModel::confirmPrivateKeyCopy },
    };
    for (const auto &s : switches) {
        // Puts the switch's name into any failure reported inside this pass.
        SCOPED_TRACE(s.name);
        auto *control = window.findChild<AppSwitch *>(s.name);
        ASSERT_NE(control, nullptr);
        // The start value is read rather than assumed, so the check holds whatever the default is.
        const bool before = (model->*s.value)();
        toggle(control);
        EXPECT_EQ((model->*s.value)(), !before);
        EXPECT_EQ(control->isChecked(), !before);
        // The second toggle returns the setting to its start, so the model is left as it was
        // found.
        toggle(control);
        EXPECT_EQ((model->*s.value)(), before);
    }
}
