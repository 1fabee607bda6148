#include "AppNotification.h"

namespace velmora {

QString systemImage(AppNotificationKind kind)
{
    switch (kind) {
    case AppNotificationKind::success:
        return QStringLiteral("checkmark.circle.fill");
    case AppNotificationKind::warning:
        return QStringLiteral("exclamationmark.triangle.fill");
    case AppNotificationKind::danger:
        return QStringLiteral("xmark.circle.fill");
    }
    Q_UNREACHABLE();
}

QColor tintColor(AppNotificationKind kind)
{
    switch (kind) {
    case AppNotificationKind::success:
        return QColor(0x2e, 0xa0, 0x43);
    case AppNotificationKind::warning:
        return QColor(0xe0, 0xa8, 0x00);
    case AppNotificationKind::danger:
        return QColor(0xd9, 0x30, 0x25);
    }
    Q_UNREACHABLE();
}

} // namespace velmora
