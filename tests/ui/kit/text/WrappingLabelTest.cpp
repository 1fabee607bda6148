/*
 * Tests WrappingLabel, which breaks text at spaces and at the text's own newlines. A word too long
 * for the line is split inside the word, so the label neither widens its column nor clips the
 * word. It also checks that a DetailTitle given a long unspaced name stays within a fixed-width
 * column. columnOf puts a widget into a margin-free fixed-width column, as a sheet or a pane
 * would.
 */
#include "WidgetHarness.h"
#include "kit/panes/DetailTitle.h"
#include "kit/text/WrappingLabel.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A column of the given width holding the widget, as a sheet or a pane holds its texts.
QWidget *columnOf(QWidget *content, int width)
{
    auto *column = new QWidget;
    column->setFixedWidth(width);
    auto *layout = new QVBoxLayout(column);
    // No margins, so the content gets exactly the column's width.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return column;
}

TEST(WrappingLabel, AWordLongerThanTheLineBreaksInsideItInsteadOfWideningOrBeingCut)
{
    WidgetHarness harness;
    const QString path = QStringLiteral("/home/alex/projects/infrastructure/environments/staging/eu-west/ssh/deploy_key");
    auto *label = new WrappingLabel(path);
    // The path has no spaces, so fitting it into 200 pixels needs breaks inside the word.
    auto *column = harness.show(columnOf(label, 200));
    (void)harness.grab();

    EXPECT_EQ(label->text(), path);
    EXPECT_LE(label->width(), 200);
    const int oneLine = label->fontMetrics().height();
    EXPECT_GE(label->height(), 3 * oneLine);
    EXPECT_EQ(column->width(), 200);

    // lines(width) returns the wrapped lines. Each line must fit the width, and joining them with
    // nothing in between must give back the path, so the breaks add and drop no characters.
    EXPECT_GE(label->lines(200).size(), 3);
    for (const QString &line : label->lines(200))
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), 200) << line.toStdString();
    EXPECT_EQ(label->lines(200).join(QString()), path) << "nothing lost where the word breaks";

    // Words that fit break between them, as a QLabel's would.
    label->setText(QStringLiteral("short words only"));
    // Under two font lines means the short text fits on one line at 200 pixels.
    EXPECT_LT(label->heightForWidth(200), 2 * oneLine);
    label->setText(QStringLiteral("short words that do not fit on one line of this column"));
    EXPECT_GE(label->heightForWidth(200), 2 * oneLine);
}

TEST(WrappingLabel, ATextsOwnLineBreaksStartNewLines)
{
    // ssh-copy-id's complaints come as several short lines; run together they read as one.
    WrappingLabel label(QStringLiteral("ERROR: one\nERROR: two\nERROR: three"));
    const int oneLine = label.fontMetrics().height();
    // Three newlines-separated messages take at least three lines even though 400 pixels could fit
    // them together, as the spaced version below shows.
    EXPECT_GE(label.heightForWidth(400), 3 * oneLine);
    label.setText(QStringLiteral("ERROR: one ERROR: two ERROR: three"));
    EXPECT_LT(label.heightForWidth(400), 2 * oneLine);
}

TEST(WrappingLabel, BreaksBetweenWordsOnlyNeverAtAHyphen)
{
    struct Case {
        QString text;
        QString fitsOnALine; // the start that fits the width
        QStringList lines;
    };
    const Case cases[] = {
        { "Deploy Public Key (ssh-copy-id)", "Deploy Public Key (ssh-", { "Deploy Public Key", "(ssh-copy-id)" } },
        { "Remove Known Host Entry", "Remove Known Host", { "Remove Known Host", "Entry" } },
        { "first line\nsecond", "first line second", { "first line", "second" } },
    };
    for (const Case &c : cases) {
        WrappingLabel label(c.text);
        // The width is just wide enough for the fitsOnALine prefix. In the first case that prefix
        // ends at "(ssh-", so a break at the hyphen would fit; the expected lines instead move the
        // whole "(ssh-copy-id)" down. In the last case "first line second" would fit, yet the
        // newline still ends the first line.
        const int width = label.fontMetrics().horizontalAdvance(c.fitsOnALine) + 1;
        EXPECT_EQ(label.lines(width), c.lines) << c.text.toStdString();
    }
}

TEST(WrappingLabel, ADetailTitleKeepsALongNameWithinItsColumn)
{
    WidgetHarness harness;
    // Underscores and no spaces, so the name can wrap only by splitting inside the word.
    const QString name = QStringLiteral("deploy_key_for_the_staging_cluster_in_the_eu_west_region_of_the_company");
    auto *title = new DetailTitle(QStringLiteral("Delete Key"), name, QStringLiteral("trash"));
    auto *column = harness.show(columnOf(title, 360));
    (void)harness.grab();

    EXPECT_EQ(column->width(), 360);
    EXPECT_LE(title->width(), 360);
    EXPECT_EQ(title->subtitle(), name);
}

} // namespace
} // namespace velmora
