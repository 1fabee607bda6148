/*
 * Drives the Settings tab's preference cards through SettingsTest, clicking switches and picking
 * menu entries as a user would. Results are read back from the live model and from a fresh
 * AppPreferences over the same fake store, whose writes list shows which keys were stored and in
 * what order. menuTitles and choose find a picker's popup as the application's active popup
 * widget, so each one closes the menu or clicks an entry before the next picker is opened. Other
 * tests cover picker entries and widths, the minimize switch following a fake tray, the footer
 * link's success and failure paths, and where switches sit in their cards.
 */
#include "SettingsTest.h"

#include "AppPreferences.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/controls/AppSwitch.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Returns null when no popup is open or when the active popup is not a QMenu.
QMenu *openMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

} // namespace

class PreferenceCardsTest : public SettingsTest {
protected:
    // Reads every action's text in menu order and closes the menu, so later clicks do not land on
    // it; an empty list means no menu opened.
    QStringList menuTitles(AppFormMenuPicker *picker)
    {
        click(picker);
        QStringList titles;
        if (QMenu *menu = openMenu()) {
            for (const QAction *action : menu->actions())
                titles.append(action->text());
            menu->close();
        }
        return titles;
    }

    // Opens the picker's menu and clicks the entry with this title.
    void choose(AppFormMenuPicker *picker, const QString &title)
    {
        click(picker);
        QMenu *menu = openMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            if (action->text() == title) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                // Waiting for the popup to close means the next picker's click and the checks that
                // follow see the choice already applied.
                ASSERT_TRUE(WidgetHarness::waitUntil([] { return !QApplication::activePopupWidget(); }));
                return;
            }
        }
        // Reached only when no action's text matched, for example a misspelled title in a case.
        FAIL() << "no entry " << title.toStdString();
    }
};

// A user's change through one control: what the model holds afterwards, and what the settings
// hold for the next start (a fresh AppPreferences over the same store).
struct BindingCase {
    // Becomes the test name suffix through the generator at the end of INSTANTIATE_TEST_SUITE_P,
    // so it must be unique and made of letters only.
    const char *name;
    // Object name of the switch or picker, looked up in the shown view.
    const char *control;
    // The entry chosen in a picker; a switch is clicked.
    const char *entry;
    // Reads the result from the live model right after the change.
    QVariant (*modelValue)(const AppModel &);
    // Reads the result from an AppPreferences built over the store, standing for the next start.
    QVariant (*storedValue)(const AppPreferences &);
    // Both reads are compared as ints, so a switch gives 1 or 0 and a picker gives seconds, spaces
    // or a backup count, e.g. "5 minutes" gives 300.
    int expected;
};

// Parameterised over BindingCase while keeping PreferenceCardsTest's choose helper and
// SettingsTest's click and find.
class ControlBindingTest : public PreferenceCardsTest, public ::testing::WithParamInterface<BindingCase> { };

TEST_P(ControlBindingTest, WritesTheModelAndTheSettingsAtOnce)
{
    const BindingCase &c = GetParam();
    // Away from every default, so that each choice is a change.
    fakes.settings->values = { { "configBackupLimit", 2 } };
    showSettings();

    // A null entry marks a switch case: one click flips it, so expected is the opposite of the
    // switch's starting state; otherwise the named menu entry is chosen.
    if (c.entry)
        choose(find<AppFormMenuPicker>(c.control), c.entry);
    else
        click(find(c.control));

    EXPECT_EQ(c.modelValue(model()).toInt(), c.expected);
    // A new AppPreferences reads fakes.settings afresh, so this fails if the value was held only
    // in the model and never written through.
    EXPECT_EQ(c.storedValue(AppPreferences(fakes.settings)).toInt(), c.expected);
}

// The last argument names each case by its name field, e.g. the case ending in fiveBackups.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlBindingTest,
    ::testing::Values(
        BindingCase { "readOnly", "readOnlyModeSwitch", nullptr,
                      [](const AppModel &m) { return QVariant(m.isReadOnlyModeEnabled()); },
                      [](const AppPreferences &p) { return QVariant(p.isReadOnlyModeEnabled()); }, 1 },
        BindingCase { "confirmCopy", "confirmPrivateKeyCopySwitch", nullptr,
                      [](const AppModel &m) { return QVariant(m.confirmPrivateKeyCopy()); },
                      [](const AppPreferences &p) { return QVariant(p.confirmPrivateKeyCopy()); }, 0 },
        BindingCase { "minimize", "minimizeToMenuBarSwitch", nullptr,
                      [](const AppModel &m) { return QVariant(m.isMinimizeToMenuBarEnabled()); },
                      [](const AppPreferences &p) { return QVariant(p.isMinimizeToMenuBarEnabled()); }, 1 },
        BindingCase { "clearDisabled", "clipboardClearPicker", "Disabled",
                      [](const AppModel &m) { return QVariant(m.clipboardClearSeconds()); },
                      [](const AppPreferences &p) { return QVariant(p.clipboardClearSeconds()); }, 0 },
        BindingCase { "clearFiveMinutes", "clipboardClearPicker", "5 minutes",
                      [](const AppModel &m) { return QVariant(m.clipboardClearSeconds()); },
                      [](const AppPreferences &p) { return QVariant(p.clipboardClearSeconds()); }, 300 },
        BindingCase { "twoSpaces", "hostPropertyIndentationPicker", "2 spaces",
                      [](const AppModel &m) { return QVariant(rawValue(m.hostPropertyIndentation())); },
                      [](const AppPreferences &p) { return QVariant(rawValue(p.hostPropertyIndentation())); }, 2 },
        BindingCase { "backupsOff", "configBackupLimitPicker", "Off",
                      [](const AppModel &m) { return QVariant(m.configBackupLimit()); },
                      [](const AppPreferences &p) { return QVariant(p.configBackupLimit()); }, 0 },
        BindingCase { "fiveBackups", "configBackupLimitPicker", "5",
                      [](const AppModel &m) { return QVariant(m.configBackupLimit()); },
                      [](const AppPreferences &p) { return QVariant(p.configBackupLimit()); }, 5 }),
    [](const ::testing::TestParamInfo<BindingCase> &info) { return std::string(info.param.name); });

// Setters called on the model directly must move the controls, and the writes list must hold each
// key once, from the model's own setter; a control that stored again as it updated would add a
// second entry.
TEST_F(PreferenceCardsTest, AChangeMadeElsewhereShowsWithoutASecondWrite)
{
    showSettings();
    auto *readOnly = find<AppSwitch>("readOnlyModeSwitch");
    auto *backups = find<AppFormMenuPicker>("configBackupLimitPicker");
    auto *indentation = find<AppFormMenuPicker>("hostPropertyIndentationPicker");

    model().setReadOnlyModeEnabled(true);
    model().setConfigBackupLimit(3);
    model().setHostPropertyIndentation(SSHConfigHostPropertyIndentation::twoSpaces);

    EXPECT_TRUE(readOnly->isChecked());
    EXPECT_EQ(backups->selectedTitle(), "3");
    EXPECT_EQ(indentation->selectedTitle(), "2 spaces");
    EXPECT_EQ(fakes.settings->writes,
              QStringList({ "isReadOnlyModeEnabled", "configBackupLimit", "hostPropertyIndentation" }));
}

// Both presets equal the entries chosen, and "4 spaces" is the indentation shown with no preset,
// as PickersOfferTheirEntriesInOrder expects, so every choice matches the shown value and nothing
// may be written.
TEST_F(PreferenceCardsTest, ChoosingTheShownEntryAgainStoresNothing)
{
    fakes.settings->values = { { "clipboardClearSeconds", 120 }, { "configBackupLimit", 4 } };
    showSettings();

    choose(find<AppFormMenuPicker>("clipboardClearPicker"), "2 minutes");
    choose(find<AppFormMenuPicker>("configBackupLimitPicker"), "4");
    choose(find<AppFormMenuPicker>("hostPropertyIndentationPicker"), "4 spaces");

    EXPECT_EQ(fakes.settings->writes, QStringList());
}

TEST_F(PreferenceCardsTest, PickersOfferTheirEntriesInOrder)
{
    showSettings();
    struct Case {
        const char *picker;
        QStringList titles;
        QString shown;
    };
    const Case cases[] = {
        { "clipboardClearPicker", { "Disabled", "30 seconds", "1 minute", "2 minutes", "5 minutes" }, "1 minute" },
        { "hostPropertyIndentationPicker", { "2 spaces", "4 spaces" }, "4 spaces" },
        { "configBackupLimitPicker", { "Off", "1", "2", "3", "4", "5" }, "Off" },
    };
    // All three pickers must share the clipboard picker's width of at least 128, and that width
    // must fit each entry's size hint once it is selected.
    const int width = find<AppFormMenuPicker>("clipboardClearPicker")->width();
    EXPECT_GE(width, 128);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picker);
        auto *picker = find<AppFormMenuPicker>(c.picker);
        EXPECT_EQ(menuTitles(picker), c.titles);
        EXPECT_EQ(picker->selectedTitle(), c.shown);
        EXPECT_EQ(picker->width(), width);
        // Every title shows whole in the label, whichever is chosen.
        for (const AppFormMenuItem &item : picker->items()) {
            picker->setSelection(item.value);
            EXPECT_LE(picker->sizeHint().width(), width) << item.title.toStdString();
        }
    }
}

// showSettings(false) reports no tray before the view is built; clicking the disabled switch must
// change nothing, and the preset true must still show as checked without being written again.
TEST_F(PreferenceCardsTest, WithoutATrayTheMinimizeSwitchIsDisabledAndKeepsTheStoredChoice)
{
    fakes.settings->values = { { "isMinimizeToMenuBarEnabled", true } };
    showSettings(false);
    auto *toggle = find<AppSwitch>("minimizeToMenuBarSwitch");

    click(toggle);

    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->toolTip(), "No system tray is available on this desktop.");
    EXPECT_TRUE(model().isMinimizeToMenuBarEnabled());
    EXPECT_EQ(fakes.settings->writes, QStringList());
}

// The view must follow tray changes through the follow callback that SettingsTest hands it, not
// only read availability once when it is built.
TEST_F(PreferenceCardsTest, TheMinimizeSwitchFollowsTheTrayAsItStartsAndGoes)
{
    fakes.settings->values = { { "isMinimizeToMenuBarEnabled", false } };
    showSettings(false);
    auto *toggle = find<AppSwitch>("minimizeToMenuBarSwitch");

    // A tray that starts while the tab is shown: the switch can be used at once.
    tray.setAvailable(true);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(toggle->toolTip(), "Hide the app in the system tray instead of minimizing it to the taskbar");
    click(toggle);
    EXPECT_TRUE(model().isMinimizeToMenuBarEnabled());

    // Losing the tray disables the switch but keeps its checked state, the stored choice.
    tray.setAvailable(false);
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->toolTip(), "No system tray is available on this desktop.");
}

// The link opens through SettingsTest's openLink coroutine, which records the URL and throws
// XdgOpenError once linkFailure is set; the view must turn that error into a danger notification
// naming the URL and the error text.
TEST_F(PreferenceCardsTest, TheFooterLinkOpensTheSiteAndSaysWhyWhenNothingCan)
{
    showSettings();
    auto *link = find("openSSHLink");

    click(link);
    // The open runs as a coroutine, so the test waits for the recorded URL instead of checking at
    // once.
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return openedLinks.size() == 1; }));
    EXPECT_EQ(openedLinks.first(), QUrl("https://www.openssh.com"));
    // Lets pending events run, so a notification raised late would still be seen by the check that
    // none was.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model().notification());

    linkFailure = "xdg-open: no method available for opening 'https://www.openssh.com'";
    click(link);
    ASSERT_TRUE(WidgetHarness::waitUntil([&] { return model().notification().has_value(); }));
    EXPECT_EQ(test::noticeOf(model()), "danger: No browser to open https://www.openssh.com (xdg-open: no method "
                                       "available for opening 'https://www.openssh.com')");
}

// Walks up the parents to the enclosing SettingsCard and maps the switch's right edge into card
// coordinates.
TEST_F(PreferenceCardsTest, SwitchesSitAtTheCardsRightEdgeNamedByTheirRow)
{
    showSettings();
    for (const char *name : { "readOnlyModeSwitch", "confirmPrivateKeyCopySwitch", "minimizeToMenuBarSwitch" }) {
        SCOPED_TRACE(name);
        auto *toggle = find<AppSwitch>(name);
        QWidget *card = toggle->parentWidget();
        while (card && !card->inherits("velmora::SettingsCard"))
            card = card->parentWidget();
        ASSERT_NE(card, nullptr);
        const int rightEdge = toggle->mapTo(card, QPoint(toggle->width(), 0)).x();
        // Each switch must end 22 pixels inside its card's right edge.
        EXPECT_EQ(rightEdge, card->width() - 22);
        EXPECT_FALSE(toggle->accessibleName().isEmpty());
        // With no text of its own, the switch is named for assistive tools by its accessible name
        // alone.
        EXPECT_TRUE(toggle->text().isEmpty());
    }
    EXPECT_EQ(find("confirmPrivateKeyCopySwitch")->toolTip(),
              "Show a confirmation dialog before placing a private key in the clipboard.");
}
