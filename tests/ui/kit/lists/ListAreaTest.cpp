/*
 * Checks how ListArea chooses its state and which page it shows for each. stateFor ranks loading
 * above an error and an error above the rows; an error that is present but empty still counts.
 * Only with neither does emptiness choose between blank and list. The second test switches states
 * on a shown area and checks the current or visible page, the error titles, and that the error
 * message is shown as plain text.
 */
#include "kit/feedback/AppEmptyStateView.h"
#include "kit/lists/ListArea.h"

#include "WidgetHarness.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace velmora;

TEST(ListArea, LoadingComesBeforeAnErrorAndAnErrorBeforeTheRows)
{
    using State = ListArea::State;
    struct Case {
        bool isLoading;
        std::optional<QString> error;
        bool isEmpty;
        State expected;
    };
    const Case cases[] = {
        { true, QStringLiteral("broken"), false, State::loading },
        { true, std::nullopt, true, State::loading },
        { false, QStringLiteral("broken"), false, State::error },
        { false, QStringLiteral(""), true, State::error },
        { false, std::nullopt, true, State::blank },
        { false, std::nullopt, false, State::list },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListArea::stateFor(c.isLoading, c.error, c.isEmpty), c.expected) << int(c.expected);
}

TEST(ListArea, ShowsThePageOfItsStateAndTheModelsMessage)
{
    WidgetHarness harness;
    auto *rows = new QWidget;
    auto *area = harness.show(new ListArea(QStringLiteral("Loading..."), QStringLiteral("Unable to Load"), rows));
    EXPECT_EQ(area->currentWidget(), rows);

    // The markup in the message must appear literally, which the plain text format check below
    // confirms.
    area->setState(ListArea::State::error, QStringLiteral("Permission denied <b>"));
    EXPECT_EQ(area->currentWidget(), area->errorView());
    EXPECT_EQ(area->errorView()->titleLabel()->text(), QStringLiteral("Unable to Load"));
    EXPECT_EQ(area->errorView()->messageLabel()->text(), QStringLiteral("Permission denied <b>"));
    EXPECT_EQ(area->errorView()->messageLabel()->textFormat(), Qt::PlainText);

    area->setState(ListArea::State::loading);
    EXPECT_TRUE(area->loadingLabel()->isVisible());
    EXPECT_EQ(area->loadingLabel()->text(), QStringLiteral("Loading..."));
    // blank hides both the rows and the loading label.
    area->setState(ListArea::State::blank);
    EXPECT_FALSE(rows->isVisible());
    EXPECT_FALSE(area->loadingLabel()->isVisible());
    area->setState(ListArea::State::list);
    EXPECT_TRUE(rows->isVisible());
}
