/*
 * Tests the sidebar panel and its parts. It covers the geometry of header, content, footer and
 * trailing actions, and a path label that is a link only while revealing is allowed and the
 * pointer is over it. It also covers the elision of a long path, the refresh button's loading
 * state and hover, and the wrapping sheet text. panelWithPath builds a shown panel 300 pixels high
 * with a title, path and reveal help. Most tests grab the window to force layout before reading
 * geometry, and pixel checks read that grab at child areas mapped by areaIn.
 */
#include "kit/panes/AppSidebarPanel.h"
#include "kit/text/ElidedLabel.h"

#include "WidgetHarness.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

AppSidebarPanel *panelWithPath(WidgetHarness &harness, const QString &path = QStringLiteral("~/.ssh/config"))
{
    auto *panel = new AppSidebarPanel;
    panel->setTitle(QStringLiteral("2 hosts"));
    panel->setPath(path);
    panel->setRevealHelp(QStringLiteral("Show config in the file manager"));
    panel->setFixedHeight(300);
    return harness.show(panel);
}

// Maps the widget's top-left into window coordinates, so the rect can index a grab of the whole
// window.
QRect areaIn(const QWidget *widget, const QWidget *window) { return { widget->mapTo(window, QPoint(0, 0)), widget->size() }; }

// The darkest text of the path: primary text is near black in light appearance, secondary grey.
int darkestLightness(const QImage &image, const QRect &area)
{
    // Starts at the lightest value, so an area with no darker pixel returns 255.
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    }
    return darkest;
}

} // namespace

TEST(AppSidebarPanel, Is360WideWithItsContentAt20AndTrailingViews10ApartAtTheRight)
{
    // Repeats the layout with zero, one and three trailing buttons; the header geometry must not
    // change with the count.
    for (const int trailingCount : { 0, 1, 3 }) {
        WidgetHarness harness;
        auto *panel = panelWithPath(harness);
        QList<QWidget *> trailing;
        for (int i = 0; i < trailingCount; ++i) {
            auto *button = new SidebarRefreshButton(QStringLiteral("Reload"), QStringLiteral("Reload"));
            trailing.append(button);
            panel->addTrailingAction(button);
        }
        auto *content = new QWidget;
        panel->setContent(content);
        auto *footer = new SidebarPrimaryActionButton(QStringLiteral("Add Host"), QStringLiteral("plus.circle.fill"),
                                                      QStringLiteral("Add a Host block"));
        panel->setFooter(footer);
        (void)harness.grab(); // lays the window out

        EXPECT_EQ(panel->width(), 360);
        // The header sits 20 in from the left and top, 320 wide (360 minus 20 on each side) and 32
        // tall.
        EXPECT_EQ(panel->header()->geometry(), QRect(20, 20, 320, 32)) << trailingCount;
        EXPECT_EQ(content->x(), 20);
        EXPECT_EQ(content->width(), 320);
        // The content starts below the header plus a 14-pixel gap: 20 + 32 + 14 = 66.
        EXPECT_EQ(content->y(), 20 + 32 + 14);
        // The footer's centre is at 180, half of 360, and its bottom sits 20 above the panel's
        // bottom, at 280.
        EXPECT_EQ(footer->mapTo(panel, footer->rect().center()).x(), 180);
        EXPECT_EQ(footer->mapTo(panel, QPoint(0, footer->height())).y(), panel->height() - 20);
        EXPECT_EQ(footer->toolTip(), QStringLiteral("Add a Host block"));
        EXPECT_EQ(footer->tone(), AppButtonTone::primary);

        // The path label ends 10 left of the first trailing button, or at the column's right edge,
        // 320, when there is none.
        const int columnRight = trailing.isEmpty() ? 320 : trailing.first()->x() - 10;
        EXPECT_EQ(panel->pathLabel()->geometry().right() + 1, columnRight) << trailingCount;
        for (int i = 0; i < trailing.size(); ++i) {
            // Buttons pack from the right at 28 wide with 10 between them; with three, their right
            // edges are 244, 282 and 320.
            const int expectedRight = 320 - (trailing.size() - 1 - i) * (28 + 10);
            EXPECT_EQ(trailing[i]->geometry().right() + 1, expectedRight) << trailingCount << " #" << i;
            EXPECT_EQ(trailing[i]->size(), QSize(28, 28));
        }
    }
}

TEST(RevealPathLabel, IsALinkUnderThePointerOnlyWhileThePathCanBeRevealed)
{
    struct Case {
        bool canReveal;
        bool hovered;
    };
    // All four combinations of revealable and hovered.
    const Case cases[] = { { true, true }, { true, false }, { false, true }, { false, false } };
    for (const auto &c : cases) {
        WidgetHarness harness;
        auto *panel = panelWithPath(harness);
        panel->setCanRevealPath(c.canReveal);
        QSignalSpy reveals(panel, &AppSidebarPanel::revealPathRequested);
        RevealPathLabel *label = panel->pathLabel();
        if (c.hovered)
            harness.hover(label);

        const bool link = c.canReveal && c.hovered;
        const Theme theme = Theme::of(label);
        const QColor surface = theme.color(ColorRole::secondarySurface);
        const QImage image = harness.grab();
        const QRect area = areaIn(label, harness.window());
        const std::string name = std::string(c.canReveal ? "revealable" : "fixed") + (c.hovered ? ", hovered" : "");
        // While it is a link, the label's left edge shows primary at 8 percent over the secondary
        // surface; otherwise it shows just the surface.
        EXPECT_TRUE(colorNear(image.pixelColor(area.left(), area.center().y()),
                              link ? Theme::composite(theme.color(ColorRole::primary, 0.08), surface) : surface))
            << name;
        // Per the comment on darkestLightness, link text is drawn darker than plain text, and 0x60
        // separates the two.
        EXPECT_EQ(darkestLightness(image, area) < 0x60, link) << name;
        // The cursor depends only on whether the path can be revealed, not on hover.
        EXPECT_EQ(label->cursor().shape(), c.canReveal ? Qt::PointingHandCursor : Qt::ArrowCursor) << name;
        EXPECT_EQ(label->toolTip(), QStringLiteral("Show config in the file manager")) << name;
        EXPECT_EQ(label->accessibleName(), QStringLiteral("Show config in the file manager")) << name;

        harness.click(label);
        // A click emits revealPathRequested only while the path can be revealed.
        EXPECT_EQ(reveals.count(), c.canReveal ? 1 : 0) << name;
    }
}

TEST(RevealPathLabel, TurningRevealOffUnderThePointerGivesThePlainLookAndArrowAtOnce)
{
    WidgetHarness harness;
    auto *panel = panelWithPath(harness);
    panel->setCanRevealPath(true);
    RevealPathLabel *label = panel->pathLabel();
    harness.hover(label);
    ASSERT_TRUE(label->isHighlighted());

    // Turning reveal off while hovered drops the highlight and the hand cursor without the pointer
    // moving.
    panel->setCanRevealPath(false);
    EXPECT_FALSE(label->isHighlighted());
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    const QRect area = areaIn(label, harness.window());
    EXPECT_TRUE(colorNear(harness.grab().pixelColor(area.left(), area.center().y()),
                          Theme::of(label).color(ColorRole::secondarySurface)));

    // Turning it back on with the pointer still there restores both at once.
    panel->setCanRevealPath(true);
    EXPECT_TRUE(label->isHighlighted());
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
}

TEST(RevealPathLabel, ALongPathKeepsBothEndsOnOneLine)
{
    WidgetHarness harness;
    const QString path = QStringLiteral("~/.ssh/projects/customer-infrastructure/production/eu-west/bastion/config");
    auto *panel = panelWithPath(harness, path);
    (void)harness.grab(); // lays the window out
    const ElidedLabel *text = panel->pathLabel()->textLabel();
    EXPECT_LE(panel->pathLabel()->width(), 320);
    // The elided text keeps the start and the end of the path with an ellipsis between them.
    EXPECT_TRUE(text->displayedText().startsWith(QStringLiteral("~/.ssh/")));
    EXPECT_TRUE(text->displayedText().endsWith(QStringLiteral("/config")));
    EXPECT_TRUE(text->displayedText().contains(QStringLiteral("…")));
    // A height equal to the size hint shows the text stays on one whole line.
    EXPECT_EQ(text->height(), text->sizeHint().height()) << "one whole line";
    EXPECT_GE(text->height(), text->fontMetrics().height());
}

TEST(SidebarRefreshButton, WhileLoadingIsDisabledFadedAndPlainAndAfterwardsHighlightsOnlyOnTheNextEntry)
{
    WidgetHarness harness;
    auto *refresh = harness.show(new SidebarRefreshButton(QStringLiteral("Reload SSH keys"), QStringLiteral("Reload")));
    QSignalSpy clicks(refresh, &QAbstractButton::clicked);
    const Theme theme = Theme::of(refresh);
    // A point inside the tile at which its fill is sampled.
    const QPoint inside(4, 14);
    // The expected hover look is the hoverFill colour composited over the window.
    const QColor hoverFill = Theme::composite(theme.color(ColorRole::hoverFill), theme.color(ColorRole::window));

    harness.hover(refresh);
    ASSERT_TRUE(refresh->showsHover());
    EXPECT_TRUE(colorNear(harness.pixel(refresh, inside), hoverFill));

    // Loading disables the button, drops its hover look and fades it with a 0.45 opacity effect.
    refresh->setLoading(true);
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_FALSE(refresh->showsHover());
    const auto *fade = qobject_cast<QGraphicsOpacityEffect *>(refresh->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.45);
    harness.click(refresh);
    // The disabled button emits no click.
    EXPECT_EQ(clicks.count(), 0);

    // Loading ends with the pointer still on the tile.
    refresh->setLoading(false);
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->graphicsEffect(), nullptr);
    // The pointer has not moved, yet hover stays off until it leaves and enters again, and the
    // tile shows controlBackground.
    EXPECT_FALSE(refresh->showsHover());
    EXPECT_TRUE(colorNear(harness.pixel(refresh, inside), theme.color(ColorRole::controlBackground)));

    harness.leave();
    harness.hover(refresh);
    EXPECT_TRUE(refresh->showsHover());

    // The pointer arrives while loading.
    harness.leave();
    refresh->setLoading(true);
    harness.hover(refresh);
    refresh->setLoading(false);
    // An entry made during loading does not count as hover once loading ends, but a click still
    // goes through.
    EXPECT_FALSE(refresh->showsHover());
    harness.click(refresh);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(SheetSupportingText, WrapsAParagraphAndPushesTheNextWidgetDown)
{
    WidgetHarness harness;
    auto *sheet = new QWidget;
    sheet->setFixedWidth(220);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    // The markup in the text stays literal, which the plain text format check below confirms.
    auto *paragraph = appSheetSupportingText(new QLabel(QStringLiteral(
        "Fetches the host keys that the server offers and appends them to known_hosts. <b>Check</b> the "
        "fingerprints with the server's administrator before you connect.")));
    auto *next = new QLineEdit;
    column->addWidget(paragraph);
    column->addWidget(next);
    harness.show(sheet);
    (void)harness.grab(); // lays the window out

    EXPECT_EQ(paragraph->textFormat(), Qt::PlainText);
    EXPECT_EQ(paragraph->font().pixelSize(), 13);
    EXPECT_LE(paragraph->width(), 220);
    // At 220 pixels wide, this paragraph needs at least three lines.
    EXPECT_GE(paragraph->height(), 3 * paragraph->fontMetrics().lineSpacing());
    EXPECT_GE(paragraph->height(), paragraph->heightForWidth(paragraph->width()));
    // The line edit starts at or below the paragraph's bottom, so the wrapped text pushes it down.
    EXPECT_GE(next->y(), paragraph->geometry().bottom());
}
