/*
 * Tests SearchField's clear button, its textEdited signal and its fill under hover and focus.
 * Field bundles a harness, a shown field, the clear button found by object name and a spy on
 * textEdited, so each test starts from an empty field with no recorded edits. fill samples the
 * background 3 px in at mid-height. fillAt builds the expected colour from the primary role at a
 * given opacity over the window.
 */
#include "kit/controls/SearchField.h"

#include "WidgetHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Field {
    WidgetHarness harness;
    SearchField *field = harness.show(new SearchField(QStringLiteral("Search keys")));
    // Looked up by object name; the first test asserts it was found before any use.
    QAbstractButton *clear = field->findChild<QAbstractButton *>(QStringLiteral("searchFieldClear"));
    QSignalSpy edits { field, &SearchField::textEdited };

    QColor fill() { return harness.pixel(field, { 3, field->height() / 2 }); }
    QColor fillAt(qreal opacity)
    {
        const Theme theme = Theme::of(field);
        return Theme::composite(theme.color(ColorRole::primary, opacity), theme.color(ColorRole::window));
    }
};

} // namespace

TEST(SearchField, TheClearButtonComesWithTheFirstCharacterAndEmptiesTheField)
{
    Field f;
    ASSERT_NE(f.clear, nullptr);
    EXPECT_FALSE(f.clear->isVisible());

    f.harness.click(f.field->lineEdit());
    f.harness.type(QStringLiteral("w"));
    EXPECT_TRUE(f.clear->isVisible());
    f.harness.type(QStringLiteral("eb"));
    // One textEdited per typed character, three for w, e and b, each carrying the text so far.
    ASSERT_EQ(f.edits.count(), 3);
    EXPECT_EQ(f.edits.at(0).at(0).toString(), QStringLiteral("w"));
    EXPECT_EQ(f.edits.at(2).at(0).toString(), QStringLiteral("web"));

    f.harness.click(f.clear);
    EXPECT_EQ(f.field->text(), QString());
    EXPECT_FALSE(f.clear->isVisible());
    // Clearing counts as a user edit and emits an empty string as the fourth signal.
    ASSERT_EQ(f.edits.count(), 4);
    EXPECT_EQ(f.edits.at(3).at(0).toString(), QString());
}

TEST(SearchField, TextFromTheCallerReachesTheFieldOnlyWhenItDiffers)
{
    Field f;
    f.harness.click(f.field->lineEdit());
    f.harness.type(QStringLiteral("prod"));
    f.field->lineEdit()->setCursorPosition(1);

    // Setting text equal to the current text keeps the cursor at 1, so equal text leaves the line
    // edit untouched.
    f.field->setText(QStringLiteral("prod"));
    EXPECT_EQ(f.field->lineEdit()->cursorPosition(), 1);

    f.field->setText(QStringLiteral("stage"));
    EXPECT_EQ(f.field->text(), QStringLiteral("stage"));
    EXPECT_TRUE(f.clear->isVisible());
    // The four edits are the typed p, r, o and d; the caller's setText adds none.
    EXPECT_EQ(f.edits.count(), 4) << "text set by the caller is not reported back as an edit";
}

TEST(SearchField, HoverOrFocusStrengthensTheFillAndFocusKeepsItAfterThePointerLeaves)
{
    Field f;
    // The resting fill is primary at 0.04, and hover or focus raises it to 0.08.
    EXPECT_TRUE(colorNear(f.fill(), f.fillAt(0.04)));
    f.harness.hover(f.field);
    EXPECT_TRUE(colorNear(f.fill(), f.fillAt(0.08)));
    f.harness.leave();
    EXPECT_TRUE(colorNear(f.fill(), f.fillAt(0.04)));

    f.harness.click(f.field);
    EXPECT_TRUE(f.field->isFocused());
    f.harness.leave();
    EXPECT_TRUE(colorNear(f.fill(), f.fillAt(0.08)));
    f.field->lineEdit()->clearFocus();
    // Processing events lets the focus-out reach the field before the fill is sampled.
    QApplication::processEvents();
    EXPECT_TRUE(colorNear(f.fill(), f.fillAt(0.04)));
}
