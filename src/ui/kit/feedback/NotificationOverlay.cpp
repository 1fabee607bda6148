/*
 * Keeps one current banner in step with the model's notification, plus any older ones still fading
 * out. The constructor watches the parent for resizes and new children so the overlay stays full
 * size and on top. followModel reacts to each model change: a matching id updates the banner in
 * place, otherwise the old banner goes through leave and a new one through enter.
 * scheduleAutoDismiss arms a dismissal for the shown id, dropped on hide and armed again on show;
 * place positions each banner from its presence, which drives the slide.
 */
#include "kit/feedback/NotificationOverlay.h"

#include "AppModel.h"
#include "kit/feedback/NotificationBannerView.h"
#include "kit/look/StateAnimation.h"

#include <QEvent>
#include <QPropertyAnimation>

namespace velmora {

namespace {

constexpr int topPadding = 12;
constexpr int sidePadding = 24;

QPropertyAnimation *presenceAnimation(NotificationBannerView *banner)
{
    // Reuses the banner's own animation, so a leave started during an enter takes over from the
    // current presence instead of running two animations on one property.
    if (auto *animation = banner->findChild<QPropertyAnimation *>())
        return animation;
    auto *animation = new QPropertyAnimation(banner, "presence", banner);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    return animation;
}

} // namespace

NotificationOverlay::NotificationOverlay(AppModel *model, QWidget *parent,
                                         std::shared_ptr<const CallScheduler> scheduler,
                                         std::chrono::milliseconds duration)
    : QWidget(parent)
    , model_(model)
    , scheduler_(std::move(scheduler))
    , duration_(duration)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The parent must be non-null: it is dereferenced here for the event filter and the starting
    // geometry.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
    connect(model, &AppModel::notificationChanged, this, &NotificationOverlay::followModel);
    // A notification set before the overlay existed is simply there.
    if (const auto &notification = model->notification())
        enter(*notification, false);
    // Shown whenever its parent is.
    show();
}

NotificationOverlay::~NotificationOverlay() = default;

bool NotificationOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise(); // stays over content added later
    }
    return QWidget::eventFilter(watched, event);
}

void NotificationOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleAutoDismiss();
}

void NotificationOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    dismissal_.reset();
}

void NotificationOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Leaving banners are placed too, since they stay direct children until their fade-out deletes
    // them.
    for (auto *banner : findChildren<NotificationBannerView *>(Qt::FindDirectChildrenOnly))
        place(banner);
}

void NotificationOverlay::followModel()
{
    if (!model_)
        return;
    const std::optional<AppNotification> &notification = model_->notification();
    // Same id means the same notification with new contents: the banner updates without animation
    // and the pending dismissal keeps running.
    if (banner_ && notification && banner_->notification().id == notification->id) {
        banner_->setNotification(*notification);
        return;
    }
    if (!banner_ && !notification)
        return;
    if (banner_)
        leave(banner_);
    // Cleared even when leave deleted the banner at once; with animations the old banner keeps
    // fading as an unnamed child.
    banner_ = nullptr;
    if (notification)
        enter(*notification, StateAnimation::animationsEnabled());
    if (isVisible())
        scheduleAutoDismiss();
}

void NotificationOverlay::scheduleAutoDismiss()
{
    // Without a notification the pending call is left alone: it may be the one running now, and
    // it clears nothing but the notification it was made for.
    if (!model_ || !model_->notification())
        return;
    const QUuid id = model_->notification()->id;
    // The call holds the model as a QPointer and the id, so it does nothing if the model is gone
    // or a newer notification has arrived; assigning replaces the handle of any earlier call.
    dismissal_ = scheduler_->callAfter(duration_, [model = model_, id] {
        if (model && model->notification() && model->notification()->id == id)
            model->setNotification(std::nullopt);
    });
}

void NotificationOverlay::enter(const AppNotification &notification, bool animated)
{
    banner_ = new NotificationBannerView(notification, this);
    // Each banner re-places itself on every presence step, capturing its own pointer so a leaving
    // banner keeps moving after banner_ points elsewhere.
    connect(banner_, &NotificationBannerView::presenceChanged, this,
            [this, banner = banner_.data()] { place(banner); });
    if (animated) {
        // Starts at presence 0, transparent and above the top edge, before the first place, so it
        // does not appear at its final spot first.
        banner_->setPresence(0);
        QPropertyAnimation *animation = presenceAnimation(banner_);
        animation->setDuration(int(enterDuration.count()));
        animation->setEndValue(1.0);
        animation->start();
    }
    place(banner_);
    banner_->show();
}

void NotificationOverlay::leave(NotificationBannerView *banner)
{
    if (!StateAnimation::animationsEnabled()) {
        delete banner;
        return;
    }
    QPropertyAnimation *animation = presenceAnimation(banner);
    animation->stop();
    animation->setDuration(int(leaveDuration.count()));
    // Starting from the current presence lets a banner that is still entering turn back from where
    // it is.
    animation->setStartValue(banner->presence());
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, banner, &QObject::deleteLater);
    animation->start();
}

void NotificationOverlay::place(NotificationBannerView *banner)
{
    const QMargins margins = banner->shadowMargins();
    const QSize hint = banner->capsuleSizeHint();
    // The capsule narrows to leave 24 pixels on each side, never below zero; the shadow margins
    // are added afterwards, so the widget may reach past the padding.
    const QSize capsule(qMax(0, qMin(hint.width(), width() - 2 * sidePadding)), hint.height());
    // Slides in from above the top edge as it comes in.
    const int capsuleTop = topPadding - qRound((1 - banner->presence()) * (topPadding + capsule.height()));
    banner->setGeometry(QRect(QPoint((width() - capsule.width()) / 2, capsuleTop), capsule).marginsAdded(margins));
}

} // namespace velmora
