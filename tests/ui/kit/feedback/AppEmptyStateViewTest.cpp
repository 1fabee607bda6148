/*
 * Layout and behaviour tests for AppEmptyStateView, which shows a title, a message, a symbol and
 * an optional action button in a centred column. The layout test runs wide and narrow panes, each
 * with and without an action, and measures child geometry in the view's coordinates through
 * inView. The second test swaps content with setContent. It checks that only the newest action
 * runs and that the button disappears when the content has no action.
 */
#include "kit/controls/AppButton.h"
#include "kit/feedback/AppEmptyStateView.h"

#include "WidgetHarness.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Long enough to wrap onto more than two lines at every column width tested.
const QString longMessage = QStringLiteral(
    "Unable to load SSH keys: the folder ~/.ssh/projects/customer-infrastructure could not be read because "
    "permission was denied. Choose another folder in Settings or fix its permissions.");

QRect inView(const AppEmptyStateView *view, const QWidget *widget)
{
    // Maps a child's origin into the view so rectangles from different parents can be compared
    // directly.
    return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
}

} // namespace

TEST(AppEmptyStateView, CentresAColumnOfAtMost360WithTheButtonOnly24BelowAnAction)
{
    struct Case {
        const char *name;
        QSize pane;
        bool withAction;
    };
    const Case cases[] = {
        { "wide pane, action", { 640, 480 }, true },
        { "wide pane, no action", { 640, 480 }, false },
        { "narrow pane, action", { 240, 480 }, true },
        { "narrow pane, no action", { 240, 480 }, false },
    };
    for (const auto &c : cases) {
        WidgetHarness harness;
        std::optional<AppEmptyStateAction> action;
        if (c.withAction)
            action = AppEmptyStateAction { QStringLiteral("Create Config File"), QStringLiteral("doc.badge.plus"), [] {} };
        auto *view = harness.show(new AppEmptyStateView(
            { QStringLiteral("No SSH Config"), longMessage, QStringLiteral("doc.text.magnifyingglass"), action }));
        view->setFixedSize(c.pane);
        (void)harness.grab(); // lays the window out

        const QRect column = inView(view, view->column());
        const QRect message = inView(view, view->messageLabel());
        // Column width is min(pane width, maximumColumnWidth): 240 in the narrow pane, and the
        // constant caps it in the 640 px pane.
        EXPECT_EQ(column.width(), std::min(c.pane.width(), AppEmptyStateView::maximumColumnWidth)) << c.name;
        EXPECT_TRUE(view->rect().contains(column)) << c.name;
        // The column must be centred within 1 px on both axes.
        EXPECT_LE(std::abs(column.center().x() - view->rect().center().x()), 1) << c.name;
        EXPECT_LE(std::abs(column.center().y() - view->rect().center().y()), 1) << c.name;
        EXPECT_GT(message.height(), 2 * view->messageLabel()->fontMetrics().height()) << c.name << ": wraps";
        EXPECT_LE(message.width(), column.width()) << c.name;

        if (c.withAction) {
            ASSERT_NE(view->actionButton(), nullptr) << c.name;
            const QRect button = inView(view, view->actionButton());
            // The gap is 24 px. QRect's bottom is inclusive, so message.bottom() + 1 is the first
            // row below the message.
            EXPECT_EQ(button.top() - (message.bottom() + 1), 24) << c.name;
            // The button ends the column, so nothing sits below it.
            EXPECT_EQ(button.bottom(), column.bottom()) << c.name;
            EXPECT_LE(std::abs(button.center().x() - column.center().x()), 1) << c.name;
        } else {
            EXPECT_EQ(view->actionButton(), nullptr) << c.name;
            // Without an action the message ends the column, so no space is reserved for a button.
            EXPECT_EQ(message.bottom(), column.bottom()) << c.name << ": no room for a button";
        }
    }
}

TEST(AppEmptyStateView, RunsTheActionOfTheContentShownAndDropsTheButtonWithIt)
{
    WidgetHarness harness;
    int loads = 0;
    int creates = 0;
    auto *view = harness.show(new AppEmptyStateView({ QStringLiteral("Unable to Load"), QStringLiteral("Denied"),
                                                      QStringLiteral("exclamationmark.triangle"),
                                                      AppEmptyStateAction { QStringLiteral("Retry"), std::nullopt,
                                                                            [&loads] { ++loads; } } }));
    view->setFixedSize(400, 300);
    harness.click(view->actionButton());
    EXPECT_EQ(loads, 1);
    // A nullopt system image leaves the button without a symbol.
    EXPECT_FALSE(view->actionButton()->systemImage().has_value());

    view->setContent({ QStringLiteral("Unable to Load"), QStringLiteral("Denied again"), QStringLiteral("exclamationmark.triangle"),
                       AppEmptyStateAction { QStringLiteral("Retry"), std::nullopt, [&creates] { ++creates; } } });
    harness.click(view->actionButton());
    // After setContent only the new action runs: loads stays 1 and creates becomes 1.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(view->messageLabel()->text(), QStringLiteral("Denied again"));

    view->setContent({ QStringLiteral("Select a Host"), QStringLiteral("Choose a Host block."), QStringLiteral("server.rack"),
                       std::nullopt });
    EXPECT_EQ(view->actionButton(), nullptr);
    // The title label is plain text, so titles are never read as rich text.
    EXPECT_EQ(view->titleLabel()->textFormat(), Qt::PlainText);
}
