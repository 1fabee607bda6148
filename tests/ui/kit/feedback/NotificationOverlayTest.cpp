/*
 * Checks NotificationOverlay, which shows the model's current notification as a banner over a
 * content widget and clears it after a display time measured on a ManualClock. The fixture puts a
 * 640×360 content widget in the harness and builds the overlay on it with the model and the clock.
 * shown() reads what the model still holds and banner() reads what the overlay displays, so a test
 * can tell clearing the model from removing the widget. Tests move the clock by hand to the
 * millisecond on each side of the 2.5 s limit, hide and show the content to check that time off
 * screen is not counted, and check hit-testing, stacking and capsule width.
 */
#include "kit/feedback/NotificationBannerView.h"
#include "kit/feedback/NotificationOverlay.h"

#include "ManualClock.h"
#include "ModelTest.h"
#include "WidgetHarness.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

class NotificationOverlayTest : public test::ModelTest {
protected:
    void SetUp() override
    {
        model = &createModel();
        content = harness.show(new QWidget);
        content->setFixedSize(640, 360);
        overlay = new NotificationOverlay(model, content, clock);
    }

    [[nodiscard]] QString shown() const
    {
        // Empty when the model holds no notification, so a cleared notification compares equal to
        // QString().
        return model->notification() ? model->notification()->message : QString();
    }
    [[nodiscard]] QString banner() const
    {
        // Empty when the overlay has no banner widget.
        return overlay->banner() ? overlay->banner()->notification().message : QString();
    }

    WidgetHarness harness;
    // Shared with the overlay, so each advance() the test makes is the time the overlay sees.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    AppModel *model = nullptr;
    QWidget *content = nullptr;
    NotificationOverlay *overlay = nullptr;
};

} // namespace

TEST_F(NotificationOverlayTest, ANewerNotificationReplacesTheBannerAtOnceAndGetsTheWholeTime)
{
    // The overlay covers the whole content widget.
    EXPECT_EQ(overlay->geometry(), content->rect());
    model->showNotification(QStringLiteral("Copied public key for id_ed25519"), AppNotificationKind::success);
    EXPECT_EQ(banner(), QStringLiteral("Copied public key for id_ed25519"));

    clock->advance(1s);
    model->showNotification(QStringLiteral("Operation is unavailable."), AppNotificationKind::warning);
    EXPECT_EQ(banner(), QStringLiteral("Operation is unavailable."));
    // The newer notification replaces the older banner widget instead of stacking a second one.
    EXPECT_EQ(overlay->findChildren<NotificationBannerView *>().size(), 1) << "the first banner is still there";

    // The second notification came at 1 s, so 2499 ms later the clock is at 3.499 s. The second
    // notification has had only 2.499 s of its own 2.5 s and must still be shown; the 1 s the
    // first one used is not charged to it.
    clock->advance(2499ms); // 3.499 s after the first
    EXPECT_EQ(shown(), QStringLiteral("Operation is unavailable."));
    // At 3.5 s the second notification has had its full 2.5 s and is cleared.
    clock->advance(1ms);
    EXPECT_EQ(shown(), QString());
    EXPECT_EQ(overlay->banner(), nullptr);
    // Clearing also removes the banner widget from the overlay.
    EXPECT_TRUE(overlay->findChildren<NotificationBannerView *>().isEmpty());
}

TEST_F(NotificationOverlayTest, KeepsTheNotificationWhileOffScreenAndClearsItAWholeTimeAfterComingBack)
{
    model->showNotification(QStringLiteral("Deleted Host prod"), AppNotificationKind::success);
    clock->advance(1s);
    content->hide();
    // Ten seconds with the content hidden, far past the display time, must not clear the
    // notification.
    clock->advance(10s);
    EXPECT_EQ(shown(), QStringLiteral("Deleted Host prod"));

    content->show();
    // Had the 1 s on screen before hiding counted, the notification would clear 1.5 s after coming
    // back. It stays to 2.499 s, so the count starts again from zero.
    clock->advance(2499ms);
    EXPECT_EQ(shown(), QStringLiteral("Deleted Host prod"));
    clock->advance(1ms);
    EXPECT_EQ(shown(), QString());

    // Shown first while the overlay is off screen.
    content->hide();
    // Posted while hidden, so its display time must not start until the content is shown.
    model->showNotification(QStringLiteral("Scanned 2 host keys"), AppNotificationKind::success);
    clock->advance(5s);
    EXPECT_EQ(shown(), QStringLiteral("Scanned 2 host keys"));
    content->show();
    // Exactly 2.5 s after the content comes back, the notification clears.
    clock->advance(2500ms);
    EXPECT_EQ(shown(), QString());
}

TEST_F(NotificationOverlayTest, LetsClicksOnTheBannerThroughToTheControlBelowAndStaysOnTop)
{
    auto *below = new QPushButton(QStringLiteral("Refresh"), content);
    below->setGeometry(0, 0, 640, 64);
    below->show();
    QSignalSpy clicks(below, &QPushButton::clicked);
    model->showNotification(QStringLiteral("Unable to remove deploy_key from ssh-agent"), AppNotificationKind::danger);

    const QRect capsule(overlay->banner()->mapTo(content, overlay->banner()->capsuleRect().topLeft()),
                        overlay->banner()->capsuleRect().size());
    // Asserted first, since the click below would prove nothing if the capsule did not lie over
    // the button.
    ASSERT_TRUE(capsule.contains(below->rect().center())) << "the banner does not cover the button";
    // The button was added to the content after the overlay, yet the overlay must still be the
    // content's last child.
    EXPECT_EQ(content->children().last(), overlay) << "content added later went over the banner";
    // The capsule sits 12 px below the content's top edge, centred horizontally.
    EXPECT_EQ(capsule.top(), 12);
    EXPECT_EQ(capsule.center().x(), content->rect().center().x());

    // The click lands on the button's centre, which lies under the capsule, and must still reach
    // the button.
    harness.click(below);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(NotificationOverlayTest, GivesALongMessageTheWidestCapsuleTheWindowAllows)
{
    model->showNotification(QStringLiteral("Renamed key, but could not refresh SSH keys: the folder ~/.ssh/projects/"
                                           "customer-infrastructure could not be read"),
                            AppNotificationKind::success);
    EXPECT_EQ(overlay->banner()->capsuleRect().width(), NotificationBannerView::maximumCapsuleWidth);
    // Narrowing the content to 300 px leaves less room than the maximum capsule width.
    content->setFixedWidth(300);
    (void)harness.grab(); // lays the window out
    // 300 − 2 × 24 = 252, which keeps a 24 px margin on each side.
    EXPECT_EQ(overlay->banner()->capsuleRect().width(), 300 - 2 * 24) << "room is kept on both sides";
}
