/*
 * Tests, with GoogleTest and a widget harness, how detail rows lay out in an info card and how
 * their value widgets cut, select, copy, paint and show tool-tips. Each test builds rows in a
 * harness window and forces a layout by grabbing the window. It then checks geometry, displayed
 * text, clipboard contents or painted pixels. A row's value widget is a selectable text line when
 * the row has no copy help text and a copyable pill when it has one. Several checks switch between
 * the two by changing the help text, the value or the width.
 */
#include "kit/controls/BusyIndicator.h"
#include "kit/panes/CopyableDetailValue.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/InfoCard.h"
#include "kit/text/SelectableValueLine.h"

#include "QtPrinters.h"
#include "WidgetHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Every row in these tests shares this label column width, which is why values of different rows
// can be expected to start at the same x.
constexpr int labelWidth = 96;

// Lays the window out as showing it would.
void layOut(const WidgetHarness &harness) { (void)harness.grab(); }

// Whether anything is painted in the area other than the colour behind it.
bool paintsOver(const QImage &image, const QRect &area, const QColor &background)
{
    // Scans the area inclusively, row by row, and returns at the first pixel whose colour is
    // farther than a tolerance of 8 from the background. An inverted or empty area scans nothing
    // and gives false.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!colorNear(image.pixelColor(x, y), background, 8))
                return true;
        }
    }
    return false;
}

int valueLeft(const DetailField *field, const QWidget *common)
{
    // Maps the value widget's origin into a common ancestor's coordinates, so values of separate
    // rows, each with its own position in the card, compare on one axis.
    return field->valueWidget()->mapTo(common, QPoint(0, 0)).x();
}

} // namespace

// Three rows share one label width. The copyable value starts where the plain one does even though
// its label is longer than the column. The symbol row's value sits 36 px further right, and only
// the copyable row is 24 px tall.
TEST(DetailField, LinesUpTheValuesOfOneLabelWidthAndShiftsThemByASymbol)
{
    WidgetHarness harness;
    auto *card = harness.show(new InfoCard(10, 16));
    card->setFixedWidth(480);
    auto *plain = new DetailField(QStringLiteral("Type"), QStringLiteral("ED25519"), labelWidth);
    auto *copyable = new DetailField(QStringLiteral("A label longer than its column"), QStringLiteral("SHA256:abc"),
                                     labelWidth, { .copyHelpText = QStringLiteral("Copy fingerprint") });
    auto *withSymbol = new DetailField(QStringLiteral("Agent"), QStringLiteral("loaded"), labelWidth,
                                       { .systemImage = QStringLiteral("key") });
    card->addWidget(plain);
    card->addWidget(copyable);
    card->addWidget(withSymbol);
    layOut(harness);

    EXPECT_EQ(plain->height(), 22);
    EXPECT_EQ(withSymbol->height(), 22);
    EXPECT_EQ(copyable->height(), 24);
    EXPECT_EQ(valueLeft(plain, card), valueLeft(copyable, card));
    EXPECT_EQ(valueLeft(withSymbol, card), valueLeft(plain, card) + 36);
    // The second InfoCard argument is the padding on each side, as the InfoCard test below shows,
    // so a row is 480 - 2 * 16 = 448 px wide.
    EXPECT_EQ(plain->width(), card->width() - 32) << "rows fill the card";

    // Dropping the help text turns the pill back into a selectable line, so the row shrinks to 22
    // px and its value stays in the shared column.
    copyable->setCopyHelpText(std::nullopt);
    layOut(harness);
    EXPECT_EQ(copyable->height(), 22);
    EXPECT_NE(qobject_cast<SelectableValueLine *>(copyable->valueWidget()), nullptr);
    EXPECT_EQ(valueLeft(copyable, card), valueLeft(plain, card));
}

TEST(DetailField, KeepsALongValueInItsRowAsEachKindOfValueShouldCutIt)
{
    WidgetHarness harness;
    const QString value = QStringLiteral("/home/ada/.ssh/projects/customer-infrastructure/production/id_ed25519.pub");
    // A plain value is cut, never wrapped: its second line would be lost unseen.
    auto *plain = harness.show(new DetailField(QStringLiteral("Path"), value, labelWidth));
    // Both rows get the same 300 px so the plain and the copyable way of cutting are compared with
    // equal room.
    auto *copyable = harness.show(
        new DetailField(QStringLiteral("Path"), value, labelWidth, { .copyHelpText = QStringLiteral("Copy path") }));
    for (auto *field : { plain, copyable })
        field->setFixedWidth(300);
    layOut(harness);

    auto *line = qobject_cast<SelectableValueLine *>(plain->valueWidget());
    ASSERT_NE(line, nullptr);
    // A plain line keeps the start of the value and cuts its end, marking the cut with an
    // ellipsis.
    EXPECT_TRUE(line->displayedText().startsWith(QStringLiteral("/home/ada/")));
    EXPECT_TRUE(line->displayedText().endsWith(QStringLiteral("…")));
    EXPECT_EQ(shownToolTip(line), value) << "a cut value shows whole in its tool-tip";
    EXPECT_EQ(plain->height(), 22);
    // Cut, it is still selected and copied whole.
    harness.click(line);
    // The click selects the whole stored value rather than the cut text on screen, so Ctrl+C puts
    // the full value on the clipboard.
    EXPECT_EQ(line->selectedText(), value);
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), value);
    // The focus goes elsewhere.
    line->clearFocus();
    // Losing focus drops the selection, and the line goes back to its cut text.
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_TRUE(line->displayedText().endsWith(QStringLiteral("…")));
    // With the room for it, it is not cut and needs no tool-tip.
    plain->setFixedWidth(labelWidth + 12 + line->sizeHint().width());
    layOut(harness);
    // The width set above is the label column, plus 12, plus the line's own size hint, which is
    // enough for the whole value. With nothing cut, the full text shows and the tool-tip is empty.
    EXPECT_EQ(line->displayedText(), value);
    EXPECT_EQ(shownToolTip(line), QString());

    // The copyable pill cuts in the middle instead: it keeps the start and the ".pub" end with an
    // ellipsis between them, and its right edge stays inside the row.
    auto *pill = qobject_cast<CopyableDetailValue *>(copyable->valueWidget());
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->displayedValue().startsWith(QStringLiteral("/home/")));
    EXPECT_TRUE(pill->displayedValue().endsWith(QStringLiteral(".pub")));
    EXPECT_TRUE(pill->displayedValue().contains(QStringLiteral("…")));
    EXPECT_LE(pill->geometry().right(), copyable->width() - 1);

    // A short replacement value fits, so the pill shows it uncut after the next layout.
    copyable->setValue(QStringLiteral("short"));
    layOut(harness);
    EXPECT_EQ(pill->displayedValue(), QStringLiteral("short"));
}

TEST(InfoCard, KeepsANarrowChildAtThePaddingEdge)
{
    WidgetHarness harness;
    auto *card = harness.show(new InfoCard(16, 18));
    card->setFixedWidth(400);
    auto *narrow = new BusyIndicator;
    auto *row = new DetailField(QStringLiteral("Type"), QStringLiteral("RSA"), labelWidth);
    card->addWidget(narrow);
    card->addWidget(row);
    layOut(harness);

    EXPECT_EQ(narrow->geometry().topLeft(), QPoint(18, 18));
    EXPECT_EQ(narrow->width(), BusyIndicator::smallSize);
    EXPECT_EQ(row->geometry(), QRect(18, 18 + narrow->height() + 16, 400 - 36, 22));
    // The card's height sums top padding 18, the indicator, spacing 16, the 22 px row and bottom
    // padding 18.
    EXPECT_EQ(card->height(), 18 + narrow->height() + 16 + 22 + 18);
}

TEST(CopyableDetailValue, CopiesTheWholeValueOrHandsTheClickToOnCopy)
{
    // Each case sets the clipboard to "sentinel" before the click. Without onCopy the pill writes
    // the value itself; with onCopy only the callback runs and the sentinel stays.
    struct Case {
        const char *name;
        bool withOnCopy;
        QString clipboardAfter;
        int onCopyCalls;
    };
    const QString value = QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGq3yQm1x0Zb8a4Cw9kTn2Jv6LhPp5sRr7eUu3oWdXy ada@laptop");
    const Case cases[] = {
        { "own clipboard write", false, value, 0 },
        { "onCopy", true, QStringLiteral("sentinel"), 1 },
    };
    for (const auto &c : cases) {
        WidgetHarness harness;
        int calls = 0;
        std::function<void()> onCopy;
        if (c.withOnCopy)
            onCopy = [&calls] { ++calls; };
        auto *field = harness.show(new DetailField(QStringLiteral("Public Key"), value, labelWidth,
                                                   { .copyHelpText = QStringLiteral("Copy public key"), .onCopy = onCopy }));
        field->setFixedWidth(320);
        QApplication::clipboard()->setText(QStringLiteral("sentinel"));

        auto *pill = static_cast<CopyableDetailValue *>(field->valueWidget());
        harness.click(pill);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboardAfter) << c.name;
        EXPECT_EQ(calls, c.onCopyCalls) << c.name;
        // At 320 px the key is cut, so the tool-tip is the help text, a newline and then the whole
        // value.
        EXPECT_EQ(shownToolTip(pill), QStringLiteral("Copy public key\n") + value) << "cut, shown whole under the help";
        EXPECT_EQ(pill->accessibleName(), QStringLiteral("Copy public key"));
        // Widening the row to its size hint lets the value show whole, and the tool-tip falls back
        // to the help text alone.
        field->setFixedWidth(field->sizeHint().width());
        (void)harness.grab();
        EXPECT_EQ(shownToolTip(pill), QStringLiteral("Copy public key"));
    }
}

TEST(CopyableDetailValue, ShowsItsCopySymbolAndHandOnlyOverAnEnabledValue)
{
    WidgetHarness harness;
    auto *field = harness.show(new DetailField(QStringLiteral("Fingerprint"), QStringLiteral("SHA256:Hx4l0Ab"),
                                               labelWidth, { .copyHelpText = QStringLiteral("Copy fingerprint") }));
    auto *pill = static_cast<CopyableDetailValue *>(field->valueWidget());
    // The icon rectangle is mapped into window coordinates so it can be sampled from a window
    // grab. The background is read at its top-left corner while the symbol is not drawn.
    const QRect icon(pill->mapTo(harness.window(), pill->iconRect().topLeft()), pill->iconRect().size());
    const QColor background = harness.grab().pixelColor(icon.topLeft());
    const QSize resting = pill->size();

    EXPECT_FALSE(paintsOver(harness.grab(), icon, background)) << "the copy symbol shows before the pointer comes";
    EXPECT_EQ(pill->cursor().shape(), Qt::PointingHandCursor);
    harness.hover(pill);
    EXPECT_TRUE(pill->isHovered());
    EXPECT_TRUE(paintsOver(harness.grab(), icon, background)) << "the copy symbol is missing";
    // Hovering does not change the pill's size, because the symbol's place is kept while it is
    // hidden.
    EXPECT_EQ(pill->size(), resting) << "the symbol's place was not kept";

    // Disabling the row clears hover, removes the explicit cursor, hides the symbol and makes a
    // click leave the clipboard alone.
    field->setEnabled(false);
    EXPECT_FALSE(pill->isHovered());
    EXPECT_FALSE(pill->testAttribute(Qt::WA_SetCursor)) << "a hand is left behind";
    EXPECT_FALSE(paintsOver(harness.grab(), icon, background)) << "the copy symbol stays";
    QApplication::clipboard()->setText(QStringLiteral("sentinel"));
    harness.click(pill);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("sentinel"));

    field->setEnabled(true);
    // Re-enabling restores hover without a new mouse move, since the pointer never left the pill.
    EXPECT_TRUE(pill->isHovered()) << "still under the pointer";
    EXPECT_EQ(pill->cursor().shape(), Qt::PointingHandCursor);
}
