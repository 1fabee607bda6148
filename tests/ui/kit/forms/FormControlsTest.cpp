/*
 * Checks the kit's form controls: text field, menu picker, menu buttons, icon buttons, switch and
 * popup picker. Each test drives them through a WidgetHarness with clicks, hovers and key presses,
 * then reads back pixels, titles, accessible names, tool-tips and the values they write. Bindings
 * go through BoundSettings, so a test sees both what a control writes to the model and how it
 * follows a change made elsewhere. Menus open as the application's active popup. Helpers find the
 * open QMenu, pick an entry from it with the keyboard and close it, and menu tests close their
 * menu before the next case opens its own.
 */
#include "kit/forms/AppFormMenuButton.h"
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/controls/AppFormPlainIconButton.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/controls/AppPopupPicker.h"
#include "kit/controls/AppSwitch.h"
#include "kit/forms/FormBindings.h"

#include "BoundSettings.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

void pressKey(WidgetHarness &harness, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sends the key to the window's QWindow, as a real key press would arrive, so it reaches
    // whichever widget has focus. Events are then processed, so an opened menu or a changed value
    // is in place before the caller checks.
    QTest::keyClick(harness.window()->windowHandle(), key, modifiers);
    QApplication::processEvents();
}

// Null when no popup is open or the active popup is not a QMenu.
QMenu *openMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

// Chooses the entry `steps` entries down in the open menu, with the keyboard.
void chooseWithKeyboard(int steps)
{
    QMenu *menu = openMenu();
    // In this void helper a failed ASSERT_NE only returns from the helper; the failure is still
    // recorded for the test.
    ASSERT_NE(menu, nullptr);
    // Presses Down `steps` times from where the menu starts its highlight, then Return triggers
    // the highlighted entry.
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
}

bool closeMenus()
{
    if (QMenu *menu = openMenu())
        menu->close();
    // Returns false if a popup is still active when waitUntil gives up, so callers wrap the call
    // in EXPECT_TRUE.
    return WidgetHarness::waitUntil([] { return !QApplication::activePopupWidget(); });
}

QList<AppFormMenuItem> delayItems()
{
    // The values are 0, 30 and 60; 0 is a real value here, distinct from an empty QVariant meaning
    // nothing selected.
    return { formMenuItem(QStringLiteral("Disabled"), 0), formMenuItem(QStringLiteral("30 seconds"), 30),
             formMenuItem(QStringLiteral("1 minute"), 60) };
}

} // namespace

TEST(AppFormTextField, KeepsTypedTextExactlyAndIsUpdatedFromTheBindingOnlyWhenItDiffers)
{
    WidgetHarness harness;
    BoundSettings settings;
    auto *field = harness.show(new AppFormTextField(QStringLiteral("Comment")));
    bindTextField(field, &settings, &BoundSettings::text, &BoundSettings::setText, &BoundSettings::textChanged);
    QSignalSpy edits(field, &AppFormTextField::textEdited);

    field->setFocus(Qt::TabFocusReason);
    // Leading, doubled and trailing spaces show that neither the field nor the binding trims or
    // collapses the text.
    harness.type(QStringLiteral("  two  words "));
    EXPECT_EQ(settings.text(), QStringLiteral("  two  words "));
    EXPECT_EQ(field->text(), QStringLiteral("  two  words "));
    // One textEdited signal per typed character: 2 spaces + "two" (3) + 2 spaces + "words" (5) + 1
    // space = 13.
    EXPECT_EQ(edits.count(), 13);

    // The model's echo of a keystroke leaves the cursor where the person put it.
    field->lineEdit()->setCursorPosition(3);
    // Setting the same value makes assign count a write but emit nothing, so the field's echo is
    // made by hand on the next line.
    settings.setText(settings.text());
    // Setting the text the field already holds must leave the cursor at 3.
    field->setText(settings.text());
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 3);

    // A change made in settings reaches the field through textChanged.
    settings.setText(QStringLiteral("from elsewhere"));
    EXPECT_EQ(field->text(), QStringLiteral("from elsewhere"));
    // Still 13, so the field's update from the binding does not emit textEdited.
    EXPECT_EQ(edits.count(), 13);
}

TEST(AppFormTextField, ASecureFieldHidesItsTextAndCopiesNothing)
{
    WidgetHarness harness;
    auto *field = harness.show(new AppFormTextField(QStringLiteral("Passphrase"), AppFormTextField::InputMode::secure));
    // A known clipboard value, so an unchanged clipboard shows that copy and cut put nothing
    // there.
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));

    field->setFocus(Qt::TabFocusReason);
    harness.type(QStringLiteral("secret words "));
    EXPECT_EQ(field->text(), QStringLiteral("secret words "));
    // The field keeps the real text, but what it displays is masked.
    EXPECT_FALSE(field->lineEdit()->displayText().contains(QStringLiteral("secret")));
    // These hints ask input methods not to keep or predict what is typed.
    EXPECT_TRUE(field->lineEdit()->inputMethodHints().testFlags(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText));

    // Select-all first gives copy and cut a selection to act on.
    pressKey(harness, Qt::Key_A, Qt::ControlModifier);
    pressKey(harness, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
    pressKey(harness, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
}

TEST(AppFormTextField, FadesWhenDisabledAndTurnsItsBorderToTheAccentWhileFocused)
{
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        WidgetHarness harness(appearance);
        auto *focused = harness.show(new AppFormTextField(QStringLiteral("Focused")));
        auto *resting = harness.show(new AppFormTextField(QStringLiteral("Resting")));
        auto *disabled = harness.show(new AppFormTextField(QStringLiteral("Disabled")));
        disabled->setEnabled(false);
        focused->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(focused->isFocused());

        const Theme theme = Theme::of(resting);
        const bool dark = theme.appearance() == Appearance::dark;
        // The expected fill is white in light and controlBackground in dark.
        const QColor fill = dark ? theme.color(ColorRole::controlBackground) : QColor(Qt::white);
        // The resting border is black at 12 % opacity in light and white at 14 % in dark, drawn
        // over the fill.
        const QColor neutral = Theme::withOpacity(dark ? Qt::white : Qt::black, dark ? 0.14 : 0.12);
        // Column 0 is sampled as the border and column 4 as the fill, both at mid-height.
        const QPoint border(0, resting->height() / 2);
        const QPoint inside(4, resting->height() / 2);
        const char *name = dark ? "dark" : "light";

        EXPECT_EQ(resting->height(), 30) << name;
        EXPECT_TRUE(colorNear(harness.pixel(resting, inside), fill)) << name;
        EXPECT_TRUE(colorNear(harness.pixel(resting, border), Theme::composite(neutral, fill))) << name;
        EXPECT_TRUE(colorNear(harness.pixel(focused, border), theme.color(ColorRole::accent))) << name;
        // A disabled field shows its fill at 70 % opacity over the window colour.
        EXPECT_TRUE(colorNear(harness.pixel(disabled, inside), Theme::composite(Theme::withOpacity(fill, 0.7), theme.color(ColorRole::window))))
            << name;

        // Moving focus away must return the first field's border from accent to neutral.
        resting->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(colorNear(harness.pixel(focused, border), Theme::composite(neutral, fill))) << name;
    }
}

TEST(AppFormMenuPicker, ShowsTheSelectedTitleAndChecksItsEntryOrShowsAValueOutsideTheItemsAsItsText)
{
    struct Case {
        const char *name;
        QVariant selection;
        QString title;
        QString checked;
    };
    // A selection outside the items shows as its own text and checks nothing; an empty QVariant
    // shows an empty title.
    const Case cases[] = {
        { "matching", formVariant(60), QStringLiteral("1 minute"), QStringLiteral("1 minute") },
        { "matching zero", formVariant(0), QStringLiteral("Disabled"), QStringLiteral("Disabled") },
        { "outside the items", formVariant(45), QStringLiteral("45"), {} },
        { "nothing selected", QVariant(), {}, {} },
    };
    for (const auto &c : cases) {
        WidgetHarness harness;
        auto *picker = harness.show(new AppFormMenuPicker(delayItems(), QStringLiteral("Choose a delay")));
        picker->setSelection(c.selection);
        EXPECT_EQ(picker->selectedTitle(), c.title) << c.name;
        EXPECT_EQ(picker->accessibleName(), c.title) << c.name;
        // The tool-tip is the help text passed to the constructor, whatever is selected.
        EXPECT_EQ(shownToolTip(picker), QStringLiteral("Choose a delay")) << c.name;

        harness.click(picker);
        QMenu *menu = openMenu();
        ASSERT_NE(menu, nullptr) << c.name;
        QStringList checked;
        // The checked entry is the one with an icon; the test expects every other entry to have
        // none.
        for (const QAction *action : menu->actions()) {
            if (!action->icon().isNull())
                checked.append(action->text());
        }
        EXPECT_EQ(checked, c.checked.isEmpty() ? QStringList() : QStringList { c.checked }) << c.name;
        EXPECT_TRUE(closeMenus());
    }
}

TEST(AppFormMenuPicker, AKeyboardChoiceWritesTheBindingAndAChangeElsewhereShowsAtOnce)
{
    WidgetHarness harness;
    BoundSettings settings;
    auto *picker = harness.show(new AppFormMenuPicker(formMenuItems<SSHConfigHostPropertyIndentation>()));
    picker->setFixedWidth(240);
    bindPicker(picker, &settings, &BoundSettings::indentation, &BoundSettings::setIndentation,
                   &BoundSettings::indentationChanged);
    EXPECT_EQ(picker->selectedTitle(), QStringLiteral("2 spaces"));

    // Space, Return and Down each must open the menu from the focused picker.
    for (const Qt::Key opening : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Down }) {
        picker->setFocus(Qt::TabFocusReason);
        pressKey(harness, opening);
        QMenu *menu = openMenu();
        ASSERT_NE(menu, nullptr) << QKeySequence(opening).toString().toStdString();
        // The menu is at least as wide as the picker, and opens below it with 1 px of tolerance.
        EXPECT_GE(menu->width(), picker->width());
        EXPECT_GE(menu->y(), picker->mapToGlobal(QPoint(0, picker->height())).y() - 1);
        EXPECT_TRUE(closeMenus());
    }

    picker->setFocus(Qt::TabFocusReason);
    pressKey(harness, Qt::Key_Space);
    // Two entries down writes fourSpaces through setIndentation, and the picker's title follows.
    chooseWithKeyboard(2);
    EXPECT_EQ(settings.indentation(), SSHConfigHostPropertyIndentation::fourSpaces);
    EXPECT_EQ(picker->selectedTitle(), QStringLiteral("4 spaces"));

    // A change made in settings shows in the picker at once, without opening the menu.
    settings.setIndentation(SSHConfigHostPropertyIndentation::twoSpaces);
    EXPECT_EQ(picker->selectedTitle(), QStringLiteral("2 spaces"));
}

TEST(AppFormMenuPicker, ShowsTheValueTheModelKeptAfterAChoice)
{
    WidgetHarness harness;
    BoundSettings settings;
    // An item the model refuses: it keeps the limit within 0...5.
    auto *picker = harness.show(new AppFormMenuPicker({ formMenuItem(QStringLiteral("Off"), 0),
                                                        formMenuItem(QStringLiteral("5"), 5),
                                                        formMenuItem(QStringLiteral("9"), 9) }));
    bindPicker(picker, &settings, &BoundSettings::backupLimit, &BoundSettings::setBackupLimit,
                   &BoundSettings::backupLimitChanged);
    harness.click(picker);
    // Picks "9". setBackupLimit clamps it to 5, which differs from the default 0, so
    // backupLimitChanged fires and the picker shows "5", the value the model kept.
    chooseWithKeyboard(3);
    EXPECT_EQ(settings.backupLimit(), 5);
    EXPECT_EQ(picker->selectedTitle(), QStringLiteral("5"));
}

TEST(AppFormMenuPicker, ASecondClickOnTheControlClosesItsMenuWithoutOpeningItAgain)
{
    WidgetHarness harness;
    auto *picker = harness.show(new AppFormMenuPicker(delayItems()));
    harness.click(picker);
    ASSERT_NE(openMenu(), nullptr);
    harness.click(picker);
    // Waits for the popup to close, then processes events once more, so a reopen queued by the
    // second click would have shown up before the last check.
    EXPECT_TRUE(harness.waitUntil([] { return !QApplication::activePopupWidget(); }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(AppFormMenuControls, TitlesKeepTheirAmpersandsAndCommandMenusMarkNoEntry)
{
    WidgetHarness harness;
    const QList<AppFormMenuItem> items { formMenuItem(QStringLiteral("work & personal"), QStringLiteral("a")),
                                         formMenuItem(QStringLiteral("&deploy"), QStringLiteral("b")) };
    auto *picker = harness.show(new AppFormMenuPicker(items));
    picker->setSelection(QStringLiteral("a"));
    auto *button = harness.show(new AppFormMenuButton(QStringLiteral("Add & Edit"), QStringLiteral("plus.circle"), items));
    QSignalSpy chosen(button, &AppFormMenuButton::chosen);

    EXPECT_EQ(picker->selectedTitle(), QStringLiteral("work & personal"));
    for (AppFormMenuControl *control : std::initializer_list<AppFormMenuControl *> { picker, button }) {
        harness.click(control);
        QMenu *menu = openMenu();
        ASSERT_NE(menu, nullptr);
        QStringList shown;
        for (const QAction *action : menu->actions()) {
            // An empty mnemonic means no "&" in a title was taken as a shortcut marker.
            EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << qPrintable(action->text());
            // Action texts carry each ampersand doubled; undoubling them compares them with the
            // titles as given.
            shown.append(QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
        EXPECT_EQ(shown, QStringList({ QStringLiteral("work & personal"), QStringLiteral("&deploy") }));
        if (control == button) {
            const QList<QAction *> actions = menu->actions();
            // A command menu has no icon on any entry, so none looks checked.
            EXPECT_TRUE(std::none_of(actions.begin(), actions.end(), [](const QAction *a) { return !a->icon().isNull(); }));
            // The second entry has the value "b". The picker's menu was closed without a choice,
            // so this is the only emission of chosen.
            chooseWithKeyboard(2);
        } else {
            EXPECT_TRUE(closeMenus());
        }
    }
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("b"));
}

TEST(AppFormMenuControls, AskTheirProviderForEntriesEachTimeTheMenuOpens)
{
    WidgetHarness harness;
    int calls = 0;
    auto *menuButton = harness.show(new AppFormIconMenuButton(QStringLiteral("key.horizontal")));
    // Each call builds one more entry than the last: one on the first open and two on the second.
    // This shows the entries are fetched on every open, not kept from before.
    menuButton->setItemsProvider([&calls] {
        ++calls;
        QList<AppFormMenuItem> items;
        for (int i = 0; i < calls; ++i)
            items.append(formMenuItem(QStringLiteral("key %1").arg(i), i));
        return items;
    });
    for (const int expected : { 1, 2 }) {
        harness.click(menuButton);
        ASSERT_NE(openMenu(), nullptr);
        EXPECT_EQ(openMenu()->actions().size(), expected);
        EXPECT_TRUE(closeMenus());
    }
}

TEST(AppFormMenuControls, AreFilledByStateAndShowNoHoverWhileDisabled)
{
    // In disabledUnderThePointer the pointer hovers first and the control is disabled after, to
    // check that a hover fill is not kept.
    enum class State { normal, hovered, disabled, disabledUnderThePointer };
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        for (const State state : { State::normal, State::hovered, State::disabled, State::disabledUnderThePointer }) {
            WidgetHarness harness(appearance);
            auto *picker = harness.show(new AppFormMenuPicker(delayItems()));
            picker->setFixedWidth(160);
            if (state == State::disabled)
                picker->setEnabled(false);
            if (state == State::hovered || state == State::disabledUnderThePointer)
                harness.hover(picker);
            if (state == State::disabledUnderThePointer)
                picker->setEnabled(false);

            const Theme theme = Theme::of(picker);
            // Normal expects controlBackground, and hovered expects hoverFill over the window
            // colour. Both disabled states expect controlBackground at 0.52 opacity over the
            // window colour.
            const QColor expected = state == State::normal ? theme.color(ColorRole::controlBackground)
                : state == State::hovered                  ? Theme::composite(theme.color(ColorRole::hoverFill), theme.color(ColorRole::window))
                                          : Theme::composite(theme.color(ColorRole::controlBackground, 0.52), theme.color(ColorRole::window));
            EXPECT_EQ(picker->height(), 30);
            // (5, 15) lies inside the 30 px high control, clear of its edge and its text.
            EXPECT_TRUE(colorNear(harness.pixel(picker, QPoint(5, 15)), expected))
                << (theme.appearance() == Appearance::dark ? "dark " : "light ") << int(state);
        }
    }
}

TEST(AppFormMenuControls, ALongTitleIsCutBeforeTheChevronWhichStaysAtTheTrailingEdge)
{
    WidgetHarness harness;
    const QString title = QStringLiteral("~/.ssh/projects/customer-infrastructure/production/id_ed25519");
    auto *picker = harness.show(new AppFormMenuPicker({ formMenuItem(title, 1) }));
    picker->setSelection(formVariant(1));
    picker->setFixedWidth(128);
    const QImage image = harness.grab();
    const QPoint origin = picker->mapTo(harness.window(), QPoint(0, 0));
    // The fill is read from the picker itself, so ink is judged against what the control actually
    // paints.
    const QColor fill = image.pixelColor(origin + QPoint(5, 15));
    // Reports whether any pixel in columns [left, right) and rows 8–21 differs from the fill
    // beyond a tolerance of 40.
    const auto inkIn = [&](int left, int right) {
        for (int x = left; x < right; ++x) {
            for (int y = 8; y < 22; ++y) {
                if (!colorNear(image.pixelColor(origin + QPoint(x, y)), fill, 40))
                    return true;
            }
        }
        return false;
    };
    // At width 128, chevronLeft = 128 − 10 − 16 = 102 and titleRight = 102 − 28 = 74. The test
    // expects ink at 102–117, none at 74–101 and some at 60–73.
    const int chevronLeft = picker->width() - 10 - 16;
    const int titleRight = chevronLeft - 28;

    EXPECT_TRUE(inkIn(chevronLeft, chevronLeft + 16)) << "no chevron";
    EXPECT_FALSE(inkIn(titleRight, chevronLeft)) << "the title runs into the chevron";
    EXPECT_TRUE(inkIn(titleRight - 14, titleRight)) << "the title stops short of its room";
    // The minimum size hint fits within 128, so the cut title is what the layout settles on.
    EXPECT_LE(picker->minimumSizeHint().width(), 128);

    // Cut, it ends in "…" and reads whole in the tool-tip, above the help.
    EXPECT_TRUE(picker->displayedTitle().endsWith(QStringLiteral("…")));
    EXPECT_EQ(shownToolTip(picker), title);
    picker->setHelp(QStringLiteral("Select a key"));
    // The help follows the full title on a new line.
    EXPECT_EQ(shownToolTip(picker), title + QStringLiteral("\nSelect a key"));
    // At its natural width the title fits whole, so the tool-tip drops the title and keeps only
    // the help.
    picker->setFixedWidth(picker->sizeHint().width());
    (void)harness.grab();
    EXPECT_EQ(picker->displayedTitle(), title);
    EXPECT_EQ(shownToolTip(picker), QStringLiteral("Select a key"));
}

TEST(AppFormMenuControls, APickerAsksForTheWidthOfTheLongestTitleItMayOffer)
{
    WidgetHarness harness;
    const QString longest = QStringLiteral("KbdInteractiveAuthentication");
    auto *picker = harness.show(new AppFormMenuPicker({ formMenuItem(QStringLiteral("Port"), 1) }));
    picker->setSelection(formVariant(1));
    // The width asked for with only its own title, "Port", to fit.
    const int forItsOwn = picker->sizeHint().width();
    picker->setTitlesToFit({ QStringLiteral("User"), longest });
    // Fitting extra titles grows the size hint by exactly the difference between the ceiled
    // advances of the longest title and "Port".
    EXPECT_EQ(picker->sizeHint().width() - forItsOwn,
              qCeil(QFontMetricsF(picker->font()).horizontalAdvance(longest))
                  - qCeil(QFontMetricsF(picker->font()).horizontalAdvance(QStringLiteral("Port"))));
    picker->setFixedWidth(picker->sizeHint().width());
    // With the longest title as the only item, the width taken from setTitlesToFit must show it
    // uncut.
    picker->setItems({ formMenuItem(longest, 2) });
    picker->setSelection(formVariant(2));
    (void)harness.grab();
    EXPECT_EQ(picker->displayedTitle(), longest);
}

TEST(AppFormIconControls, AreNamedByTheirHelpElseByTheirSymbolOrTitle)
{
    struct Case {
        QWidget *control;
        QString name;
    };
    WidgetHarness harness;
    const Case cases[] = {
        { new AppFormIconMenuButton(QStringLiteral("key.horizontal")), QStringLiteral("key.horizontal") },
        { new AppFormIconMenuButton(QStringLiteral("key.horizontal"), {}, QStringLiteral("Select loaded private key path")),
          QStringLiteral("Select loaded private key path") },
        { new AppFormPlainIconButton(QStringLiteral("minus.circle")), QStringLiteral("minus.circle") },
        { new AppFormPlainIconButton(QStringLiteral("chevron.up"), QStringLiteral("Move property up")),
          QStringLiteral("Move property up") },
        { new AppFormMenuButton(QStringLiteral("Add Property"), QStringLiteral("plus.circle")), QStringLiteral("Add Property") },
        { new AppFormMenuButton(QStringLiteral("Add Property"), {}, {}, QStringLiteral("Add SSH config property")),
          QStringLiteral("Add SSH config property") },
    };
    for (const auto &c : cases) {
        // Names are checked once each control is shown in the harness.
        harness.show(c.control);
        EXPECT_EQ(c.control->accessibleName(), c.name);
    }
    // A plain icon button is 18 × 18.
    EXPECT_EQ(cases[2].control->size(), QSize(18, 18));
}

TEST(AppSwitch, TogglesByClickAndSpaceButNotWhileDisabled)
{
    struct Case {
        const char *name;
        bool enabled;
        bool bySpace;
    };
    const Case cases[] = {
        { "click", true, false },
        { "space", true, true },
        { "disabled click", false, false },
        { "disabled space", false, true },
    };
    for (const auto &c : cases) {
        WidgetHarness harness;
        BoundSettings settings;
        auto *toggle = harness.show(new AppSwitch);
        bindSwitch(toggle, &settings, &BoundSettings::flag, &BoundSettings::setFlag, &BoundSettings::flagChanged);
        toggle->setEnabled(c.enabled);
        // Each case acts twice. An enabled switch goes to true, then back to false; a disabled one
        // stays false both times, and so does the bound flag.
        for (const bool expected : { true, false }) {
            if (c.bySpace) {
                toggle->setFocus(Qt::TabFocusReason);
                pressKey(harness, Qt::Key_Space);
            } else {
                harness.click(toggle);
            }
            EXPECT_EQ(toggle->isChecked(), c.enabled && expected) << c.name;
            EXPECT_EQ(settings.flag(), c.enabled && expected) << c.name;
        }
        // A change made in settings reaches the switch even while it is disabled.
        settings.setFlag(true);
        EXPECT_TRUE(toggle->isChecked()) << c.name;
    }
}

TEST(AppPopupPicker, TakesItsNaturalWidthOrTheGivenOneWithItsContentAtTheLeadingEdge)
{
    WidgetHarness harness;
    auto *natural = harness.show(new AppPopupPicker(QStringLiteral("Key type"), formMenuItems<SSHKeyGenerationType>()));
    // With a width of 260 and true, the picker takes that width and shows no separate label.
    auto *fixed = harness.show(
        new AppPopupPicker(QStringLiteral("Key type"), formMenuItems<SSHKeyGenerationType>(), 260, true));
    (void)harness.grab(); // lays the window out

    ASSERT_NE(natural->label(), nullptr);
    EXPECT_EQ(natural->label()->text(), QStringLiteral("Key type"));
    EXPECT_EQ(natural->width(), natural->sizeHint().width());
    // Three key types are offered, the second being "RSA 4096".
    EXPECT_EQ(natural->comboBox()->count(), 3);
    EXPECT_EQ(natural->comboBox()->itemText(1), QStringLiteral("RSA 4096"));

    EXPECT_EQ(fixed->label(), nullptr);
    EXPECT_EQ(fixed->width(), 260);
    // The combo box sits at the leading edge and is narrower than 260. The title becomes its
    // accessible name, since no label is shown.
    EXPECT_EQ(fixed->comboBox()->x(), 0);
    EXPECT_LT(fixed->comboBox()->width(), 260);
    EXPECT_EQ(fixed->comboBox()->accessibleName(), QStringLiteral("Key type"));
}

TEST(AppPopupPicker, AKeyboardChoiceWritesTheBinding)
{
    WidgetHarness harness;
    BoundSettings settings;
    auto *picker = harness.show(new AppPopupPicker(QStringLiteral("Indentation"),
                                                   formMenuItems<SSHConfigHostPropertyIndentation>()));
    bindPicker(picker, &settings, &BoundSettings::indentation, &BoundSettings::setIndentation,
                    &BoundSettings::indentationChanged);
    // The value written in settings shows in the combo box before any key is pressed.
    settings.setIndentation(SSHConfigHostPropertyIndentation::fourSpaces);
    EXPECT_EQ(picker->comboBox()->currentText(), QStringLiteral("4 spaces"));

    picker->comboBox()->setFocus(Qt::TabFocusReason);
    // Up on the focused combo box moves from "4 spaces" to the entry before it, and the binding
    // writes twoSpaces.
    pressKey(harness, Qt::Key_Up);
    EXPECT_EQ(settings.indentation(), SSHConfigHostPropertyIndentation::twoSpaces);
}
