/*
 * Tests AppShellView and its header tabs. Ctrl+digit and tab clicks select tabs through the model,
 * and the checked buttons follow it. The read-only badge appears at the trailing edge without
 * moving the centred track. Button fills follow selection and hover, and a wide font shrinks
 * padding before cutting a title. The model's notification shows as a banner. ProbeRoots hands out
 * opaque magenta roots and counts how many are built and still alive, so a test can see when a
 * root is rebuilt and when the old one is deleted.
 */
#include "ModelTest.h"
#include "WidgetHarness.h"

#include "kit/feedback/NotificationBannerView.h"
#include "kit/feedback/NotificationOverlay.h"
#include "shell/AppShellView.h"
#include "shell/HeaderTabsView.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

using namespace velmora;

namespace {

// Opaque magenta roots that count how many were made and are alive, for every tab.
struct ProbeRoots {
    // Counts every root any factory built; it never goes down.
    int made = 0;
    // Goes down on each root's destroyed signal, so it counts the roots still existing.
    int alive = 0;

    // Each factory captures this, so the ProbeRoots must outlive the roots and every widget they
    // made.
    TabRoots roots()
    {
        TabRoots roots;
        for (const AppTab tab : allCases<AppTab>) {
            roots.setFactory(tab, [this, tab](AppModel &) {
                auto *root = new QWidget;
                // The name reads probe- followed by the tab's raw value, e.g. probe-knownHosts,
                // which tests read through tabRoot().
                root->setObjectName("probe-" + rawValue(tab));
                root->setAutoFillBackground(true);
                QPalette palette = root->palette();
                palette.setColor(QPalette::Window, Qt::magenta);
                root->setPalette(palette);
                ++made;
                ++alive;
                QObject::connect(root, &QObject::destroyed, [this] { --alive; });
                return root;
            });
        }
        return roots;
    }
};

class AppShellViewTest : public test::ModelTest {
protected:
    // A fixed 960 by 660 shell keeps the layouts measured below the same from run to run.
    AppShellView *showShell(AppModel &model, TabRoots roots)
    {
        auto *shell = harness.show(new AppShellView(model, std::move(roots)));
        shell->setFixedSize(960, 660);
        return shell;
    }

    // The roots count into it as the window deletes them, after the test body has ended: it
    // outlives the harness.
    ProbeRoots probes;
    WidgetHarness harness;
};

} // namespace

// Ctrl+3 selects knownHosts, builds one new root and deletes the old; pressing it again on the
// selected tab must emit no change and build nothing.
TEST_F(AppShellViewTest, CtrlDigitSelectsItsTabAndRebuildsTheRootOnlyOnAChange)
{
    AppModel &model = createModel();
    AppShellView *shell = showShell(model, probes.roots());
    QSignalSpy tabChanges(&model, &AppModel::selectedTabChanged);
    ASSERT_EQ(shell->tabRoot()->objectName(), "probe-keys");

    QTest::keyClick(harness.window(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(model.selectedTab(), AppTab::knownHosts);
    EXPECT_EQ(shell->tabRoot()->objectName(), "probe-knownHosts");
    EXPECT_TRUE(shell->header()->button(AppTab::knownHosts)->isChecked());
    // Waiting here lets a deferred delete of the old root also pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes.alive == 1; }));
    EXPECT_EQ(probes.made, 2);

    QTest::keyClick(harness.window(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(tabChanges.count(), 1);
    EXPECT_EQ(probes.made, 2);
}

// Uses the real roots from TabRoots::standard(), so the settings root is found by its object name
// settingsView.
TEST_F(AppShellViewTest, ClickingATabSelectsItAndTheHeaderFollowsTheModel)
{
    AppModel &model = createModel();
    AppShellView *shell = showShell(model, TabRoots::standard());
    HeaderTabsView *header = shell->header();

    harness.click(header->button(AppTab::settings));
    EXPECT_EQ(model.selectedTab(), AppTab::settings);
    EXPECT_EQ(shell->tabRoot()->objectName(), "settingsView");

    // Setting the tab on the model, with no click, must leave only the config button checked.
    model.setSelectedTab(AppTab::config);
    for (const AppTab tab : allCases<AppTab>)
        EXPECT_EQ(header->button(tab)->isChecked(), tab == AppTab::config) << qPrintable(rawValue(tab));
    EXPECT_EQ(header->button(AppTab::knownHosts)->accessibleName(), "Known Hosts tab");
}

TEST_F(AppShellViewTest, ReadOnlyBadgeShowsAtTheTrailingEdgeWithoutMovingTheTabs)
{
    AppModel &model = createModel();
    AppShellView *shell = showShell(model, TabRoots::standard());
    HeaderTabsView *header = shell->header();
    QWidget *badge = header->findChild<QWidget *>("readOnlyModeBadge");
    HeaderTabButton *first = header->button(AppTab::keys);
    const auto pickerLeft = [&] { return first->mapTo(header, first->frame().topLeft()).x(); };
    const int leftWithoutBadge = pickerLeft();
    ASSERT_TRUE(badge->isHidden());

    model.setReadOnlyModeEnabled(true);
    // Applies the layout now, so geometry is read after the badge appears.
    header->layout()->activate();

    EXPECT_TRUE(badge->isVisible());
    // right() is the last pixel column, so the badge ends 20 pixels in from the header's right
    // edge.
    EXPECT_EQ(badge->geometry().right(), header->width() - 20 - 1);
    EXPECT_EQ(badge->accessibleName(), "Read-only mode is enabled");
    // pickerLeft maps the first button's frame corner into header coordinates; 594 is the track's
    // width, 4 × 142 + 3 × 6 + 2 × 4.
    EXPECT_EQ(pickerLeft(), leftWithoutBadge);
    // The four 142-wide buttons, 6 apart, in a track with 4 of padding, centred.
    EXPECT_EQ(leftWithoutBadge, (header->width() - 594) / 2 + 4);
    EXPECT_EQ(header->height(), 66);
}

TEST_F(AppShellViewTest, SelectedTabIsOnTheAccentAndOnlyOthersShowTheHoverFill)
{
    AppModel &model = createModel();
    AppShellView *shell = showShell(model, TabRoots::standard());
    HeaderTabsView *header = shell->header();
    const Theme theme(QApplication::palette());
    const QColor track = theme.color(ColorRole::controlBackground);
    // A point of the button's background, clear of its label.
    const QPoint background = header->button(AppTab::keys)->frame().topLeft() + QPoint(4, 17);

    // The selected keys button sits on the accent; the unselected config button shows the track
    // colour.
    EXPECT_TRUE(colorNear(harness.pixel(header->button(AppTab::keys), background), theme.color(ColorRole::accent)));
    EXPECT_TRUE(colorNear(harness.pixel(header->button(AppTab::config), background), track));

    harness.hover(header->button(AppTab::config));
    // Hovering an unselected button lays primary at 5% over the track.
    EXPECT_TRUE(colorNear(harness.pixel(header->button(AppTab::config), background),
                          Theme::composite(theme.color(ColorRole::primary, 0.05), track)));
    // Hovering the selected button leaves it on the accent.
    harness.hover(header->button(AppTab::keys));
    EXPECT_TRUE(colorNear(harness.pixel(header->button(AppTab::keys), background), theme.color(ColorRole::accent)));
}

// Scans letter spacings in quarter-pixel steps up to 6 for one where the title no longer fits 85
// but fits 109; there it must still show whole, and at spacing 12 it must end in an ellipsis.
TEST_F(AppShellViewTest, AWideFontShrinksTheTabPaddingBeforeItCutsTheTitle)
{
    AppModel &model = createModel();
    const QFont previousFont = QApplication::font();
    // The deleter restores the application font when the test ends, even after a failed assertion
    // returns early.
    const std::unique_ptr<const QFont, void (*)(const QFont *)> restoreFont(
        &previousFont, [](const QFont *font) { QApplication::setFont(*font); });
    const QString title = "Known Hosts";
    // The label is the symbol's 16 and a gap of 9 before the title; 142 less 16 on each side
    // leaves 85 for the title, less 4 on each side 109.
    const auto titleWidth = [&](qreal spacing) {
        // Measures the title in 13-pixel demi-bold with the given spacing, rounded up to whole
        // pixels.
        QFont font = previousFont;
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        return qCeil(QFontMetricsF(font).horizontalAdvance(title));
    };
    const auto shownWith = [&](qreal spacing) {
        QFont font = previousFont;
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        QApplication::setFont(font);
        // A new header is built after each font change, so it lays out with that font.
        HeaderTabsView header(model);
        return header.button(AppTab::knownHosts)->displayedTitle();
    };

    std::optional<qreal> narrowOnly;
    for (qreal spacing = 0; spacing <= 6 && !narrowOnly; spacing += 0.25) {
        if (titleWidth(spacing) > 85 && titleWidth(spacing) <= 109)
            narrowOnly = spacing;
    }
    EXPECT_EQ(shownWith(0), title);
    // If no spacing in range falls between 85 and 109 for this font, the middle case is skipped.
    if (narrowOnly)
        EXPECT_EQ(shownWith(*narrowOnly), title);
    const QString cut = shownWith(12);
    // 0x2026 is the horizontal ellipsis.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << qPrintable(cut);
}

TEST_F(AppShellViewTest, TheModelsNotificationShowsAsABannerOverTheWindow)
{
    AppModel &model = createModel();
    AppShellView *shell = showShell(model, probes.roots());
    // The banner is checked over the config tab's magenta probe root.
    model.setSelectedTab(AppTab::config);

    model.showNotification("Public key was copied to the clipboard", AppNotificationKind::success);
    NotificationBannerView *banner = shell->notificationOverlay()->banner();
    ASSERT_NE(banner, nullptr);
    const QRect capsule = banner->capsuleRect();
    // Between the capsule's border and its message.
    const QPoint inside(capsule.center().x(), capsule.top() + 4);

    // The sampled colour must match the success fill of the light reference palette.
    EXPECT_TRUE(colorNear(harness.pixel(banner, inside),
                          Theme(Theme::referencePalette(Appearance::light)).color(ColorRole::successBannerFill)));
}
