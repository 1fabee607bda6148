#pragma once

#include "AppNotification.h"
#include "kit/look/DropShadow.h"
#include "kit/look/Theme.h"

#include <QWidget>

namespace velmora {

// One notification as a floating capsule: the kind's symbol and tint, the message on one line
// cut at its end, on the kind's fill and border, over a soft shadow. The widget leaves room
// around the capsule for the shadow (shadowMargins()). Clicks pass through it.
class NotificationBannerView : public QWidget {
    Q_OBJECT
    // How far the banner has come in: 0 gone, 1 fully shown; it is drawn at this opacity.
    Q_PROPERTY(qreal presence READ presence WRITE setPresence NOTIFY presenceChanged)

public:
    static constexpr int maximumCapsuleWidth = 420;

    explicit NotificationBannerView(AppNotification notification, QWidget *parent = nullptr);

    [[nodiscard]] const AppNotification &notification() const { return notification_; }
    void setNotification(AppNotification notification);

    [[nodiscard]] qreal presence() const { return presence_; }
    void setPresence(qreal presence);

    [[nodiscard]] QMargins shadowMargins() const { return shadow_.margins(); }
    // The capsule's place in the widget.
    [[nodiscard]] QRect capsuleRect() const;
    // The capsule's size with the whole message, at most maximumCapsuleWidth wide.
    [[nodiscard]] QSize capsuleSizeHint() const;
    // The message as drawn at the current width.
    [[nodiscard]] QString displayedMessage() const;

    [[nodiscard]] QSize sizeHint() const override;

    // What the capsule of each kind is drawn with.
    struct KindRoles {
        ColorRole fill;
        ColorRole border;
        ColorRole symbol;
    };
    [[nodiscard]] static KindRoles rolesOf(AppNotificationKind kind);

signals:
    void presenceChanged(qreal presence);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QRectF messageRect() const;

    AppNotification notification_;
    QString line_;
    qreal presence_ = 1;
    DropShadow shadow_;
};

} // namespace velmora
