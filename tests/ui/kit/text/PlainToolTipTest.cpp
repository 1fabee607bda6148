/*
 * Tests that text from outside the app is shown exactly as written, without Qt reading it as
 * markup, in the kit's tool-tips, accessible descriptions and title labels. setPlainToolTip must
 * keep line breaks and give the same tip size as a tip Qt already shows as plain. It must also
 * wrap a line wider than the screen without losing characters. Two helpers read a widget's
 * accessible description and measure the tip window Qt actually pops up.
 */
#include "kit/forms/AppFormMenuPicker.h"
#include "kit/panes/CopyableDetailValue.h"
#include "kit/panes/DetailTitle.h"
#include "kit/text/PlainToolTip.h"
#include "kit/text/SelectableValueLine.h"

#include "QtPrinters.h"
#include "WidgetHarness.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Text from a workspace that Qt, left to guess, would take for markup.
const QString outsideValues[] = {
    QStringLiteral("<b>bold</b> tail"),
    QStringLiteral("a &lt; b"),
    QStringLiteral("<img src=/tmp/x.png>"),
    QStringLiteral("<font color=red>R&D</font>  two  spaces"),
};

// Returns an empty string when the widget has no accessible interface.
QString accessibleDescription(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Description) : QString();
}

// The size of the tip Qt pops up for the widget's tool-tip.
QSize tipSize(QWidget *widget)
{
    // Pops the tip up at the widget's centre and takes the size of the visible top-level window Qt
    // names "qtooltip_label". The result is an invalid QSize when no such window is visible.
    const QPoint centre = widget->rect().center();
    QToolTip::showText(widget->mapToGlobal(centre), widget->toolTip(), widget);
    QSize size;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible())
            size = window->size();
    }
    // Hides the tip and waits until it is gone, so the next call measures only its own tip.
    QToolTip::hideText();
    EXPECT_TRUE(WidgetHarness::waitUntil([] { return !QToolTip::isVisible(); }));
    return size;
}

} // namespace

TEST(PlainToolTip, OutsideTextReadsAsWrittenInEveryKitControlThatShowsIt)
{
    for (const QString &value : outsideValues) {
        SCOPED_TRACE(value.toStdString());
        WidgetHarness harness;
        // Narrow, so that each cuts its text and offers it whole in the tool-tip.
        auto *line = harness.show(new SelectableValueLine);
        line->setValue(value);
        line->setFixedWidth(40);
        auto *copyable = harness.show(new CopyableDetailValue(value, QStringLiteral("Copy value")));
        copyable->setFixedWidth(80);
        auto *picker = harness.show(new AppFormMenuPicker({ { value, 1 } }, QStringLiteral("Pick one")));
        picker->setSelection(1);
        picker->setFixedWidth(90);
        auto *title = harness.show(new DetailTitle(value, value, QStringLiteral("key")));
        (void)harness.grab();

        // A precondition: unless each control really cut its text, the full text in its tool-tip
        // would prove nothing.
        ASSERT_TRUE(line->isCut() && copyable->displayedValue() != value && picker->displayedTitle() != value);
        EXPECT_EQ(popUpToolTip(line), value);
        // The copyable value's tip puts its action first and the value second. The picker puts the
        // value first and its prompt second.
        EXPECT_EQ(popUpToolTip(copyable), QStringLiteral("Copy value\n") + value);
        EXPECT_EQ(popUpToolTip(picker), value + QStringLiteral("\nPick one"));
        // Screen readers get the text, not the tool-tip's markup.
        EXPECT_EQ(accessibleDescription(line), value);
        EXPECT_EQ(accessibleDescription(copyable), QStringLiteral("Copy value\n") + value);
        EXPECT_EQ(accessibleDescription(picker), value + QStringLiteral("\nPick one"));
        // DetailTitle has two labels, here both given the outside value, and each must show it
        // literally.
        const QList<QLabel *> labels = title->findChildren<QLabel *>();
        ASSERT_EQ(labels.size(), 2);
        for (const QLabel *label : labels)
            EXPECT_EQ(shownText(label), value);
    }
}

TEST(PlainToolTip, KeepsLineBreaksAndLooksAsAPlainToolTipWould)
{
    struct Case {
        const char *name;
        QString text;
    };
    // Texts Qt shows as plain anyway: the escaped tip must look the same.
    const Case cases[] = {
        { "short", QStringLiteral("web") },
        { "runs of spaces", QStringLiteral("  a  b   c ") },
        { "two lines", QStringLiteral("Copy value\nssh -o ProxyCommand=none web") },
        { "one long line", QStringLiteral("ssh -o ProxyCommand=none -o ServerAliveInterval=30 web.example.com") },
    };
    WidgetHarness harness;
    auto *escaped = harness.show(new QWidget);
    auto *plain = harness.show(new QWidget);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlainToolTip(escaped, c.text);
        plain->setToolTip(c.text);
        // Guards the baseline: Qt must already treat each text as plain, so the widget with an
        // ordinary tool-tip shows what escaping should reproduce.
        ASSERT_FALSE(Qt::mightBeRichText(c.text));
        EXPECT_EQ(shownToolTip(escaped), c.text);
        // Equal popup sizes mean escaping changed nothing visible, including runs of spaces and
        // the break between two lines.
        EXPECT_EQ(tipSize(escaped), tipSize(plain));
    }
    // Empty text clears the tool-tip entirely, so nothing pops up.
    setPlainToolTip(escaped, {});
    EXPECT_EQ(escaped->toolTip(), QString()) << "no text, no tip";
    EXPECT_EQ(popUpToolTip(escaped), std::nullopt);
}

TEST(PlainToolTip, ALineWiderThanTheScreenIsWrappedOntoIt)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QString wide = QStringLiteral("ProxyCommand <b>nc</b> ");
    const QString key = QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAI").repeated(4);
    // Adds spaced copies of a long unspaced chunk until the text is more than twice the screen
    // width, so no tip could show it on one line.
    while (QFontMetrics(QToolTip::font()).horizontalAdvance(wide) <= 2 * screen->geometry().width())
        wide += key + QLatin1Char(' ');

    WidgetHarness harness;
    auto *widget = harness.show(new QWidget);
    setPlainToolTip(widget, wide);
    const QString shown = shownToolTip(widget);
    EXPECT_TRUE(shown.contains(QLatin1Char('\n')));
    // Removing only the newlines gives back the input. The wrap inserts breaks rather than
    // replacing the spaces or dropping characters.
    EXPECT_EQ(QString(shown).remove(QLatin1Char('\n')), wide) << "broken into lines, nothing lost";
    const QSize size = tipSize(widget);
    EXPECT_GT(size.width(), 0);
    EXPECT_LE(size.width(), screen->geometry().width());
}
