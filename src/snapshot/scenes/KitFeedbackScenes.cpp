// The kit's feedback and detail pieces: notification banners, cards, titles, detail rows,
// copyable values, empty states and the busy indicator.

#include "SceneWidgets.h"
#include "SnapshotScene.h"

#include "kit/feedback/AppEmptyStateView.h"
#include "kit/controls/BusyIndicator.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/DetailTitle.h"
#include "kit/panes/InfoCard.h"
#include "kit/feedback/NotificationBannerView.h"

#include <QLayout>

namespace velmora::snapshot {

namespace {

// One label column width shared by every DetailField in these scenes, so each row's value starts
// at the same 110 px offset and rows in one card line up.
constexpr int labelWidth = 110;

// Sets the width and hands back the same pointer, so a constructor call can be wrapped inline
// while building a column.
QWidget *fixedWidth(int width, QWidget *widget)
{
    widget->setFixedWidth(width);
    return widget;
}

// Four banners: short success, warning and danger messages, then a long success message that has
// to wrap inside the fixed 560 px column.
QWidget *banners()
{
    QList<QWidget *> banners;
    // Each pair holds a UTF-8 char literal and its kind; the literal is turned into a QString with
    // fromUtf8 before the banner is built.
    for (const auto &[message, kind] : {
             std::pair { "Copied public key for id_ed25519", AppNotificationKind::success },
             std::pair { "Operation is unavailable.", AppNotificationKind::warning },
             std::pair { "Unable to remove deploy_key from ssh-agent: agent refused operation", AppNotificationKind::danger },
             std::pair { "Renamed key, but could not refresh SSH keys: the folder ~/.ssh/projects/customer-infrastructure "
                         "could not be read because its permissions changed",
                         AppNotificationKind::success },
         })
        banners.append(new NotificationBannerView(AppNotification::make(QString::fromUtf8(message), kind)));
    // The banners go into a column pinned to 560 px, with 0 as sceneColumn's second argument.
    QWidget *column = fixedWidth(560, sceneColumn(banners, 0));
    // Each layout item is centred horizontally, so a banner narrower than the column sits in the
    // middle instead of at the layout's default position.
    for (int i = 0; i < column->layout()->count(); ++i)
        column->layout()->itemAt(i)->setAlignment(Qt::AlignHCenter);
    return column;
}

// A title card above a card of detail rows, in one 560 px column with 14 as sceneColumn's second
// argument.
QWidget *keyCards()
{
    auto *title = new InfoCard(16, 18);
    title->addWidget(new DetailTitle(QStringLiteral("id_ed25519"), QStringLiteral("ED25519 · Complete pair"),
                                     QStringLiteral("key.horizontal.fill")));
    auto *fields = new InfoCard(10, 16);
    // A plain row with no options, as a baseline for the rows below that add a copy action,
    // monospacing or a symbol.
    fields->addWidget(new DetailField(QStringLiteral("Type"), QStringLiteral("ED25519"), labelWidth));
    // Setting copyHelpText makes this row's value copyable; the long fingerprint also tests how a
    // value that is wider than the card is laid out.
    fields->addWidget(new DetailField(QStringLiteral("Fingerprint"),
                                      QStringLiteral("SHA256:Hx4l0AbnDq1PTvW3qkY2m9bUe7yQj+Xh2sL5c8zR0aE"), labelWidth,
                                      { .copyHelpText = QStringLiteral("Copy fingerprint") }));
    // A long path with a copy action, so the copy control and the elided value have to share one
    // row.
    fields->addWidget(new DetailField(QStringLiteral("Private Key"),
                                      QStringLiteral("~/.ssh/projects/customer-infrastructure/production/id_ed25519"),
                                      labelWidth, { .copyHelpText = QStringLiteral("Copy private key path") }));
    fields->addWidget(new DetailField(QStringLiteral("Comment"),
                                      QStringLiteral("deploy@build-server — a long comment that would wrap onto a "
                                                     "second line, which the row cuts with an ellipsis"),
                                      labelWidth));
    // The same kind of long path, drawn with isMonospaced set instead of a copy action.
    fields->addWidget(new DetailField(QStringLiteral("Path"),
                                      QStringLiteral("/home/ada/.ssh/projects/customer-infrastructure/production/"
                                                     "id_ed25519.pub"),
                                      labelWidth, { .isMonospaced = true }));
    // These two rows set a systemImage, to show a symbol next to a short value.
    fields->addWidget(new DetailField(QStringLiteral("Agent"), QStringLiteral("loaded"), labelWidth,
                                      { .systemImage = QStringLiteral("key.radiowaves.forward") }));
    fields->addWidget(new DetailField(QStringLiteral("Passphrase"), QStringLiteral("yes"), labelWidth,
                                      { .systemImage = QStringLiteral("lock") }));
    return fixedWidth(560, sceneColumn({ title, fields }, 14));
}

// The card is fixed at 300 px, so both the long title and the subtitle have to wrap; a default
// BusyIndicator below it shows the card growing to fit.
QWidget *narrowCard()
{
    auto *card = new InfoCard(12, 18);
    card->setFixedWidth(300);
    card->addWidget(new DetailTitle(QStringLiteral("A title long enough to wrap onto a second line"),
                                    QStringLiteral("Its subtitle wraps too, and neither is cut short by the card."),
                                    QStringLiteral("server.rack")));
    card->addWidget(new BusyIndicator);
    return card;
}

// Only the fingerprint's value widget is named "copyable", so every pose registered against that
// name lands on that one value. The public key is longer than the 460 px column.
QWidget *copyableValues(bool enabled)
{
    auto *fingerprint = new DetailField(QStringLiteral("Fingerprint"), QStringLiteral("SHA256:Hx4l0AbnDq1PTvW3qkY2m9bUe7yQj"),
                                        labelWidth, { .copyHelpText = QStringLiteral("Copy fingerprint") });
    fingerprint->valueWidget()->setObjectName(QStringLiteral("copyable"));
    auto *publicKey = new DetailField(
        QStringLiteral("Public Key"),
        QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGq3yQm1x0Zb8a4Cw9kTn2Jv6LhPp5sRr7eUu3oWdXy ada@laptop"),
        labelWidth, { .copyHelpText = QStringLiteral("Copy public key") });
    QWidget *column = fixedWidth(460, sceneColumn({ fingerprint, publicKey }, 8));
    // Qt passes the disabled state on to child widgets, so false disables both rows; the
    // disabled-hover scene relies on this.
    column->setEnabled(enabled);
    return column;
}

// With an action, the empty state shows a "Create Config File" button whose callback does nothing,
// because a snapshot only draws it. Without one, the text becomes a long load error that has to
// wrap.
QWidget *emptyState(bool withAction)
{
    std::optional<AppEmptyStateAction> action;
    if (withAction)
        action = AppEmptyStateAction { QStringLiteral("Create Config File"), QStringLiteral("doc.badge.plus"), [] {} };
    auto *view = new AppEmptyStateView(
        { QStringLiteral("No SSH Config"),
          withAction ? QStringLiteral("There is no config file in ~/.ssh yet. Create an empty one to add Host blocks.")
                     : QStringLiteral("Unable to load SSH keys: the folder ~/.ssh/projects/customer-infrastructure "
                                      "could not be read because permission was denied."),
          QStringLiteral("doc.text.magnifyingglass"), action });
    // Both variants are fixed at 520×320, so the only difference between them is the text and the
    // button.
    view->setFixedSize(520, 320);
    return view;
}

// A 220×240 empty state with no action, where the title and message must wrap in a narrow pane.
QWidget *narrowEmptyState()
{
    auto *view = new AppEmptyStateView({ QStringLiteral("Select a Key"),
                                         QStringLiteral("Choose a key in the list to see its details and actions."),
                                         QStringLiteral("key.horizontal"), std::nullopt });
    view->setFixedSize(220, 240);
    return view;
}

// One default BusyIndicator next to one built with 32, in a row with 16 as sceneRow's second
// argument.
QWidget *busyIndicators() { return sceneRow({ new BusyIndicator, new BusyIndicator(32) }, 16); }

// Each entry gives a group, a scene name and a factory. The optional pose and object name pick the
// widget to hover, press or focus. The copyable scenes differ only in pose, and the last one
// hovers a disabled column.
const SceneRegistration registration {
    { "kit", "notification-banners", banners },
    { "kit", "info-card-key", keyCards },
    { "kit", "info-card-narrow", narrowCard },
    { "kit", "copyable-value", [] { return copyableValues(true); } },
    { "kit", "copyable-value-hover", [] { return copyableValues(true); }, Pose::hover, QStringLiteral("copyable") },
    { "kit", "copyable-value-press", [] { return copyableValues(true); }, Pose::press, QStringLiteral("copyable") },
    { "kit", "copyable-value-focus", [] { return copyableValues(true); }, Pose::focus, QStringLiteral("copyable") },
    { "kit", "copyable-value-disabled-hover", [] { return copyableValues(false); }, Pose::hover,
      QStringLiteral("copyable") },
    { "kit", "empty-state-action", [] { return emptyState(true); } },
    { "kit", "empty-state-error", [] { return emptyState(false); } },
    { "kit", "empty-state-narrow", narrowEmptyState },
    { "kit", "busy-indicator", busyIndicators },
};

} // namespace

} // namespace velmora::snapshot
