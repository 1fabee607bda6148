/*
 * Checks a path label that is too narrow for its path. It must drop the front behind an ellipsis
 * and keep the path's end. A click focuses it and selects the whole path for copying, and keys
 * cannot edit it. When focus leaves, it returns to the short form until it is widened to its size
 * hint.
 */
#include "settings/PathLabel.h"

#include "WidgetHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;

TEST(PathLabel, ALongPathKeepsItsEndAndAClickShowsItWholeAndSelected)
{
    WidgetHarness harness;
    const QString path = QStringLiteral("~/work/clients/a-rather-long-folder-name/and-another-one/.ssh");
    auto *label = harness.show(new PathLabel);
    auto *other = harness.show(new PathLabel);
    label->setPath(path);
    label->setFixedWidth(200);
    QApplication::processEvents();

    EXPECT_TRUE(label->displayedText().startsWith(QStringLiteral("…")));
    // mid(1) drops the leading ellipsis, so what remains must be an exact tail of the path and not
    // a shortened middle.
    EXPECT_TRUE(path.endsWith(label->displayedText().mid(1)));
    EXPECT_TRUE(label->displayedText().endsWith(QStringLiteral("another-one/.ssh")));

    harness.click(label);
    EXPECT_TRUE(label->hasFocus());
    EXPECT_EQ(label->selectedText(), path);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), path);
    QTest::keyClick(label, Qt::Key_X);
    EXPECT_EQ(label->path(), path) << "read-only";

    harness.click(other);
    EXPECT_FALSE(label->hasSelectedText());
    EXPECT_TRUE(label->displayedText().startsWith(QStringLiteral("…")));

    label->setFixedWidth(label->sizeHint().width());
    EXPECT_EQ(label->displayedText(), path);
}
