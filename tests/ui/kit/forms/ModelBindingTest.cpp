/*
 * Binds five settings controls (a switch, three menu pickers and a sort order menu) to one
 * AppModel through the FormBindings helpers, then checks both directions: a user choice writes the
 * model, and a model change moves the control. Each picker is built from a list of titled items.
 * chooseInOpenMenu drives the popup that a click opens by counting Down presses from the top
 * before Return, so every step count depends on the order of its list. The delay picker binds no
 * change signal, so its check relies on the picker showing what the model kept after the choice.
 */
#include "kit/forms/FormBindings.h"
#include "kit/controls/SortOrderMenu.h"

#include "ModelTest.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace velmora;

namespace {

class ModelBinding : public test::ModelTest { };

// Starting with no item highlighted, the first Down press lands on the first item, so n presses
// choose the n-th item. For example, 4 presses in the list 0 to 5 choose 3. The ASSERT returns
// from this helper only, so a missing popup fails the test while the caller goes on.
void chooseInOpenMenu(int steps)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // Delivers the events the Return press queued, so the choice has reached the model before the
    // caller checks it.
    QApplication::processEvents();
}

} // namespace

TEST_F(ModelBinding, SettingsControlsWriteTheModelAndFollowItsChanges)
{
    WidgetHarness harness;
    AppModel &model = createModel();

    auto *readOnly = harness.show(new AppSwitch);
    bindSwitch(readOnly, &model, &AppModel::isReadOnlyModeEnabled, &AppModel::setReadOnlyModeEnabled,
               &AppModel::isReadOnlyModeEnabledChanged);
    auto *indentation = harness.show(new AppFormMenuPicker(formMenuItems<SSHConfigHostPropertyIndentation>()));
    bindPicker(indentation, &model, &AppModel::hostPropertyIndentation, &AppModel::setHostPropertyIndentation,
               &AppModel::hostPropertyIndentationChanged);
    QList<AppFormMenuItem> delays;
    for (const int seconds : AppPreferences::allowedClipboardClearSeconds)
        delays.append(formMenuItem(QString::number(seconds), seconds));
    auto *delay = harness.show(new AppFormMenuPicker(delays));
    // Not observed: the picker shows what the model kept after each choice.
    bindPicker(delay, &model, &AppModel::clipboardClearSeconds, &AppModel::setClipboardClearSeconds, nullptr);
    QList<AppFormMenuItem> limits;
    for (int limit = 0; limit <= 5; ++limit)
        limits.append(formMenuItem(QString::number(limit), limit));
    auto *backups = harness.show(new AppFormMenuPicker(limits));
    bindPicker(backups, &model, &AppModel::configBackupLimit, &AppModel::setConfigBackupLimit,
               &AppModel::configBackupLimitChanged);
    auto *sort = harness.show(new SortOrderMenu(QStringLiteral("Sort"), QStringLiteral("Sort")));
    bindSortOrderMenu<SSHKeySortOrder>(sort, &model, &AppModel::keySortOrder, &AppModel::setKeySortOrder);

    EXPECT_EQ(readOnly->isChecked(), model.isReadOnlyModeEnabled());
    EXPECT_EQ(indentation->selectedTitle(), title(model.hostPropertyIndentation()));
    EXPECT_EQ(delay->selectedTitle(), QString::number(model.clipboardClearSeconds()));

    harness.click(readOnly);
    EXPECT_EQ(model.isReadOnlyModeEnabled(), readOnly->isChecked());
    // Writing the model directly checks the other direction, through the change signal bound
    // above.
    model.setReadOnlyModeEnabled(!model.isReadOnlyModeEnabled());
    EXPECT_EQ(readOnly->isChecked(), model.isReadOnlyModeEnabled());

    harness.click(indentation);
    // One step chooses the first indentation item, which the test expects to be twoSpaces.
    chooseInOpenMenu(1);
    EXPECT_EQ(model.hostPropertyIndentation(), SSHConfigHostPropertyIndentation::twoSpaces);
    model.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::fourSpaces);
    EXPECT_EQ(indentation->selectedTitle(), QStringLiteral("4 spaces"));

    harness.click(delay);
    // Five steps choose the fifth entry of allowedClipboardClearSeconds, which the test expects to
    // be 300; the title check below reads it back from the picker.
    chooseInOpenMenu(5);
    EXPECT_EQ(model.clipboardClearSeconds(), 300);
    EXPECT_EQ(delay->selectedTitle(), QStringLiteral("300"));

    harness.click(backups);
    chooseInOpenMenu(4);
    EXPECT_EQ(model.configBackupLimit(), 3);
    model.setConfigBackupLimit(1);
    EXPECT_EQ(backups->selectedTitle(), QStringLiteral("1"));

    harness.click(sort);
    ASSERT_TRUE(sort->isPresented());
    // The second row of the open sort menu is expected to stand for nameDescending.
    harness.click(sort->rows().at(1));
    EXPECT_EQ(model.keySortOrder(), SSHKeySortOrder::nameDescending);
}
