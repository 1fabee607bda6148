#pragma once

#include "AppNotification.h"
#include "CallScheduler.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class AppModel;
class NotificationBannerView;

// Shows the model's notification as a banner at the top of its parent, over everything the
// parent holds, and clears the notification when its time is up. A newer notification replaces
// the banner at once and gets the whole time of its own. The time runs only while the overlay is
// on screen: hidden, it keeps the notification in the model, and shown again it starts anew.
// Clicks and the pointer pass through to what lies beneath.
class NotificationOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds enterDuration { 340 };
    static constexpr std::chrono::milliseconds leaveDuration { 300 };

    NotificationOverlay(AppModel *model, QWidget *parent,
                        std::shared_ptr<const CallScheduler> scheduler = std::make_shared<CallScheduler>(),
                        std::chrono::milliseconds duration = std::chrono::milliseconds(2500));
    ~NotificationOverlay() override;

    // The banner of the notification shown, if any (not one that is leaving).
    [[nodiscard]] NotificationBannerView *banner() const { return banner_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followModel();
    void scheduleAutoDismiss();
    void enter(const AppNotification &notification, bool animated);
    void leave(NotificationBannerView *banner);
    void place(NotificationBannerView *banner);

    QPointer<AppModel> model_;
    std::shared_ptr<const CallScheduler> scheduler_;
    std::chrono::milliseconds duration_;
    QPointer<NotificationBannerView> banner_;
    std::unique_ptr<CallScheduler::ScheduledCall> dismissal_;
};

} // namespace velmora
