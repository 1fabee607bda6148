// The kit's feedback and detail pieces: notification banners, cards, titles, detail rows,
// copyable values and the busy indicator.

#include "SnapshotScene.h"

#include "kit/BusyIndicator.h"
#include "kit/DetailField.h"
#include "kit/DetailTitle.h"
#include "kit/InfoCard.h"
#include "kit/NotificationBannerView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora::snapshot {

namespace {

constexpr int labelWidth = 110;

QWidget *column(int width, int spacing = 8)
{
    auto *widget = new QWidget;
    widget->setFixedWidth(width);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QWidget *banners()
{
    QWidget *widget = column(560, 0);
    const AppNotification notifications[] = {
        AppNotification::make(QStringLiteral("Copied public key for id_ed25519"), AppNotificationKind::success),
        AppNotification::make(QStringLiteral("Operation is unavailable."), AppNotificationKind::warning),
        AppNotification::make(QStringLiteral("Unable to remove deploy_key from ssh-agent: agent refused operation"),
                              AppNotificationKind::danger),
        AppNotification::make(
            QStringLiteral("Renamed key, but could not refresh SSH keys: the folder ~/.ssh/projects/customer-infrastructure "
                           "could not be read because its permissions changed"),
            AppNotificationKind::success),
    };
    for (const auto &notification : notifications)
        widget->layout()->addWidget(new NotificationBannerView(notification));
    for (int i = 0; i < widget->layout()->count(); ++i)
        widget->layout()->itemAt(i)->setAlignment(Qt::AlignHCenter);
    return widget;
}

QWidget *keyCard()
{
    auto *card = new InfoCard(16, 18);
    card->addWidget(new DetailTitle(QStringLiteral("id_ed25519"), QStringLiteral("ED25519 · Complete pair"),
                                    QStringLiteral("key.horizontal.fill")));
    auto *fields = new InfoCard(10, 16);
    fields->addWidget(new DetailField(QStringLiteral("Type"), QStringLiteral("ED25519"), labelWidth));
    fields->addWidget(new DetailField(QStringLiteral("Fingerprint"),
                                      QStringLiteral("SHA256:Hx4l0AbnDq1PTvW3qkY2m9bUe7yQj+Xh2sL5c8zR0aE"), labelWidth,
                                      { .copyHelpText = QStringLiteral("Copy fingerprint") }));
    fields->addWidget(new DetailField(QStringLiteral("Private Key"),
                                      QStringLiteral("~/.ssh/projects/customer-infrastructure/production/id_ed25519"),
                                      labelWidth, { .copyHelpText = QStringLiteral("Copy private key path") }));
    fields->addWidget(new DetailField(QStringLiteral("Comment"),
                                      QStringLiteral("deploy@build-server — a long comment that wraps onto a second "
                                                     "line and is clipped to the row"),
                                      labelWidth));
    fields->addWidget(new DetailField(QStringLiteral("Path"),
                                      QStringLiteral("/home/ada/.ssh/projects/customer-infrastructure/production/"
                                                     "id_ed25519.pub"),
                                      labelWidth, { .isMonospaced = true, .truncatesValue = true }));
    fields->addWidget(new DetailField(QStringLiteral("Agent"), QStringLiteral("loaded"), labelWidth,
                                      { .systemImage = QStringLiteral("key.radiowaves.forward") }));
    fields->addWidget(new DetailField(QStringLiteral("Passphrase"), QStringLiteral("yes"), labelWidth,
                                      { .systemImage = QStringLiteral("lock") }));
    auto *outer = column(560, 14);
    outer->layout()->addWidget(card);
    outer->layout()->addWidget(fields);
    return outer;
}

QWidget *copyableValues(bool enabled)
{
    QWidget *widget = column(460);
    auto *field = new DetailField(QStringLiteral("Fingerprint"), QStringLiteral("SHA256:Hx4l0AbnDq1PTvW3qkY2m9bUe7yQj"),
                                  labelWidth, { .copyHelpText = QStringLiteral("Copy fingerprint") });
    field->valueWidget()->setObjectName(QStringLiteral("copyable"));
    field->setEnabled(enabled);
    auto *narrow = new DetailField(
        QStringLiteral("Public Key"),
        QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGq3yQm1x0Zb8a4Cw9kTn2Jv6LhPp5sRr7eUu3oWdXy ada@laptop"),
        labelWidth, { .copyHelpText = QStringLiteral("Copy public key") });
    narrow->setEnabled(enabled);
    widget->layout()->addWidget(field);
    widget->layout()->addWidget(narrow);
    return widget;
}

QWidget *narrowCard()
{
    auto *card = new InfoCard(12, 18);
    card->setFixedWidth(300);
    card->addWidget(new DetailTitle(QStringLiteral("A title long enough to wrap onto a second line"),
                                    QStringLiteral("Its subtitle wraps too, and neither is cut short by the card."),
                                    QStringLiteral("server.rack")));
    auto *narrow = new BusyIndicator;
    card->addWidget(narrow);
    return card;
}

QWidget *busyIndicators()
{
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new BusyIndicator);
    row->addWidget(new BusyIndicator(32));
    return widget;
}

const SceneRegistration registration {
    { "kit", "notification-banners", banners },
    { "kit", "info-card-key", keyCard },
    { "kit", "info-card-narrow", narrowCard },
    { "kit", "copyable-value", [] { return copyableValues(true); } },
    { "kit", "copyable-value-hover", [] { return copyableValues(true); }, Pose::hover, QStringLiteral("copyable") },
    { "kit", "copyable-value-disabled", [] { return copyableValues(false); }, Pose::hover, QStringLiteral("copyable") },
    { "kit", "busy-indicator", busyIndicators },
};

} // namespace

} // namespace velmora::snapshot
