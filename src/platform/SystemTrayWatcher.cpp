#include "SystemTrayWatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace velmora {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
// A watcher that does not answer must not hold up the program's start.
constexpr int startQueryTimeoutMs = 2000;

QDBusMessage hostRegisteredQuery()
{
    QDBusMessage query = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
    query << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return query;
}

bool hostRegisteredIn(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

SystemTrayWatcher::SystemTrayWatcher(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
    if (!bus_.isConnected())
        return;
    serviceWatcher_ = new QDBusServiceWatcher(watcherService, bus_,
                                              QDBusServiceWatcher::WatchForRegistration
                                                  | QDBusServiceWatcher::WatchForUnregistration,
                                              this);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this,
            &SystemTrayWatcher::refreshStatusNotifierHost);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { setStatusNotifierHost(false); });
    // A watcher may start before the panel that shows its items registers as their host.
    for (const char *signal : { "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered" })
        bus_.connect(watcherService, watcherPath, watcherInterface, QLatin1String(signal), this,
                     SLOT(refreshStatusNotifierHost()));

    if (bus_.interface()->isServiceRegistered(watcherService))
        statusNotifierHost_ = hostRegisteredIn(bus_.call(hostRegisteredQuery(), QDBus::Block, startQueryTimeoutMs));
}

SystemTrayWatcher::~SystemTrayWatcher() = default;

bool SystemTrayWatcher::isAvailable() const { return statusNotifierHost_ || hasXEmbedTray(); }

void SystemTrayWatcher::refreshStatusNotifierHost()
{
    auto *call = new QDBusPendingCallWatcher(bus_.asyncCall(hostRegisteredQuery()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        call->deleteLater();
        setStatusNotifierHost(hostRegisteredIn(call->reply()));
    });
}

void SystemTrayWatcher::setStatusNotifierHost(bool registered)
{
    if (registered == statusNotifierHost_)
        return;
    const bool wasAvailable = isAvailable();
    statusNotifierHost_ = registered;
    if (isAvailable() != wasAvailable)
        emit availabilityChanged(!wasAvailable);
}

bool SystemTrayWatcher::hasXEmbedTray()
{
    // Other platforms may offer the interface too (offscreen does, without a display).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display() || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    // The tray of an X screen owns the selection named after the screen's number.
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(x11->display()));
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, true, quint16(selection.size()), selection.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace velmora
