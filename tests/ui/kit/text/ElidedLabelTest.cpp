/*
 * Tests ElidedLabel: at a fixed width it cuts a long line with an ellipsis at the end or in the
 * middle, and it shows the text whole once given its own size hint. Line breaks are shown as
 * spaces and the label stays one font line tall.
 */
#include "kit/text/ElidedLabel.h"

#include "WidgetHarness.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(ElidedLabel, CutsALongLineAtItsEndOrInItsMiddle)
{
    WidgetHarness harness;
    const QString path = QStringLiteral("~/.ssh/a-rather-long-folder-name/and-another-one/id_ed25519");
    auto *end = harness.show(new ElidedLabel(path, Qt::ElideRight));
    auto *middle = harness.show(new ElidedLabel(path, Qt::ElideMiddle));
    // At 120 pixels both labels have to cut the path, which the assertions below confirm.
    end->setFixedWidth(120);
    middle->setFixedWidth(120);

    EXPECT_TRUE(end->displayedText().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(end->displayedText().startsWith(QStringLiteral("~/.ssh")));
    EXPECT_TRUE(middle->displayedText().startsWith(QStringLiteral("~/")));
    EXPECT_TRUE(middle->displayedText().endsWith(QStringLiteral("ed25519")));
    EXPECT_TRUE(middle->displayedText().contains(QStringLiteral("…")));

    // Width equal to the size hint shows the full path, so the hint covers the whole uncut line.
    end->setFixedWidth(end->sizeHint().width());
    EXPECT_EQ(end->displayedText(), path);
}

TEST(ElidedLabel, ShowsLineBreaksAsSpacesOnOneLine)
{
    WidgetHarness harness;
    auto *label = harness.show(new ElidedLabel(QStringLiteral("first\nsecond\r\nthird")));
    label->setFixedWidth(label->sizeHint().width());
    EXPECT_EQ(label->displayedText(), QStringLiteral("first second third"));
    // One font line high: the three lines of input add no height.
    EXPECT_EQ(label->sizeHint().height(), label->fontMetrics().height());
}
