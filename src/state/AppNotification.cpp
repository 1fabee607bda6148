/*
 * Maps each notification kind to the symbol name the banner shows; every enumerator is handled, so
 * falling past the switch cannot happen.
 */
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

} // namespace velmora
