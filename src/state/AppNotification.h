#pragma once

#include "common/Enumeration.h"

#include <QString>
#include <QUuid>

namespace velmora {

enum class AppNotificationKind { success, warning, danger };

template<>
inline constexpr auto allCases<AppNotificationKind> =
    std::array { AppNotificationKind::success, AppNotificationKind::warning, AppNotificationKind::danger };

// The symbol name the banner draws; the interface maps it to an icon of its own, and the kind to
// its colour.
[[nodiscard]] QString systemImage(AppNotificationKind kind);

// A transient message for the banner. Every message has an id of its own, so the same text shown
// twice is two different notifications.
struct AppNotification {
    QUuid id;
    QString message;
    AppNotificationKind kind = AppNotificationKind::success;

    [[nodiscard]] static AppNotification make(QString message, AppNotificationKind kind)
    {
        return { QUuid::createUuid(), std::move(message), kind };
    }

    friend bool operator==(const AppNotification &, const AppNotification &) = default;
};

} // namespace velmora
