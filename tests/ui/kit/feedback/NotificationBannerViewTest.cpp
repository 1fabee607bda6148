/*
 * Checks how NotificationBannerView paints and lays out one notification. The first test builds a
 * banner for each kind in both appearances, grabs the window and samples inside the banner's
 * capsule: the fill a few pixels below the top edge, the border on the top edge, and the symbol
 * tint from the reference palette anywhere inside. The second test shows a short and a long banner
 * together and expects the long one to be held to the maximum capsule width and one line high. Its
 * line break is shown as a space and its end is cut with an ellipsis, while its accessible name
 * keeps the full message.
 */
#include "kit/feedback/NotificationBannerView.h"

#include "QtPrinters.h"
#include "WidgetHarness.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Whether some pixel of the area is this colour.
bool shows(const QImage &image, const QRect &area, const QColor &color)
{
    // QRect's bottom() and right() are the last pixel rows and columns inside the rectangle, so
    // both loops use <= and cover the whole area; the colour tolerance is 3.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colorNear(image.pixelColor(x, y), color, 3))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(NotificationBannerView, PaintsEachKindWithItsFillBorderAndTintInBothAppearances)
{
    struct Case {
        AppNotificationKind kind;
        Appearance appearance;
        QColor fill;
        QColor border;
        ColorRole tint;
    };
    // Takes doubles so the table can be written plainly, and narrows them to float for
    // QColor::fromRgbF.
    const auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    const Case cases[] = {
        { AppNotificationKind::success, Appearance::light, rgb(0.88, 0.98, 0.90), rgb(0.52, 0.82, 0.58), ColorRole::successBannerSymbol },
        { AppNotificationKind::success, Appearance::dark, rgb(0.08, 0.32, 0.16), rgb(0.18, 0.58, 0.28), ColorRole::successBannerSymbol },
        { AppNotificationKind::warning, Appearance::light, rgb(1.0, 0.96, 0.83), rgb(0.94, 0.78, 0.34), ColorRole::warningBannerSymbol },
        { AppNotificationKind::warning, Appearance::dark, rgb(0.34, 0.24, 0.06), rgb(0.86, 0.68, 0.18), ColorRole::warningBannerSymbol },
        { AppNotificationKind::danger, Appearance::light, rgb(1.0, 0.90, 0.90), rgb(0.90, 0.54, 0.52), ColorRole::dangerBannerSymbol },
        { AppNotificationKind::danger, Appearance::dark, rgb(0.38, 0.08, 0.08), rgb(0.72, 0.18, 0.16), ColorRole::dangerBannerSymbol },
    };
    for (const auto &c : cases) {
        WidgetHarness harness(c.appearance);
        auto *banner = harness.show(new NotificationBannerView(AppNotification::make(QStringLiteral("Saved"), c.kind)));
        // Fixing the banner at its size hint lays out the capsule at its natural size before the
        // grab.
        banner->setFixedSize(banner->sizeHint());
        const QImage image = harness.grab();
        // capsuleRect() is in the banner's own coordinates; its corner is mapped into the window
        // so it matches pixel positions in the grabbed image.
        const QRect capsule(banner->mapTo(harness.window(), banner->capsuleRect().topLeft()), banner->capsuleRect().size());
        // A lambda, so a fresh failure message naming kind and appearance can be streamed after
        // each expectation.
        const auto name = [&] { return ::testing::Message() << int(c.kind) << (c.appearance == Appearance::dark ? " dark" : " light"); };

        // Four pixels below the top edge lies past the border and inside the fill; the top row
        // itself is the border sampled next.
        EXPECT_TRUE(colorNear(image.pixelColor(capsule.center().x(), capsule.top() + 4), c.fill)) << name();
        EXPECT_TRUE(colorNear(image.pixelColor(capsule.center().x(), capsule.top()), c.border)) << name();
        // The tint is searched over the whole capsule because the test does not pin where the
        // symbol is drawn.
        EXPECT_TRUE(shows(image, capsule, Theme(Theme::referencePalette(c.appearance)).color(c.tint))) << name();
        EXPECT_EQ(banner->accessibleName(), QStringLiteral("Saved"));
    }
}

TEST(NotificationBannerView, KeepsAShortMessageWholeAndCutsALongOneAtItsEndOnOneLine)
{
    WidgetHarness harness;
    auto *shortBanner = harness.show(new NotificationBannerView(
        AppNotification::make(QStringLiteral("Deleted Host prod"), AppNotificationKind::success)));
    shortBanner->setFixedSize(shortBanner->sizeHint());
    const QString message = QStringLiteral("Unable to rename id_ed25519: the folder\n~/.ssh/projects/customer-infrastructure "
                                           "could not be written because the disk is full");
    auto *longBanner = harness.show(new NotificationBannerView(AppNotification::make(message, AppNotificationKind::danger)));
    longBanner->setFixedSize(longBanner->sizeHint());
    (void)harness.grab(); // lays the window out

    // The short message fits, so it is shown unchanged.
    EXPECT_EQ(shortBanner->displayedMessage(), QStringLiteral("Deleted Host prod"));
    // A short message gives a capsule narrower than the maximum, so the capsule follows its text.
    EXPECT_LT(shortBanner->capsuleRect().width(), NotificationBannerView::maximumCapsuleWidth);

    EXPECT_EQ(longBanner->capsuleRect().width(), NotificationBannerView::maximumCapsuleWidth);
    // Equal capsule heights show the long message was not wrapped onto a second line.
    EXPECT_EQ(longBanner->capsuleRect().height(), shortBanner->capsuleRect().height()) << "one line";
    // The "\n" in the message shows as a space between "folder" and "~/".
    EXPECT_TRUE(longBanner->displayedMessage().startsWith(QStringLiteral("Unable to rename id_ed25519: the folder ~/")));
    EXPECT_TRUE(longBanner->displayedMessage().endsWith(QStringLiteral("…")));
    // Only the displayed text is cut; the accessible name is the whole message, line break
    // included.
    EXPECT_EQ(longBanner->accessibleName(), message);
}
