/*
 * Works out whether a tray can show this process's icon from two sources: the session bus
 * watcher's IsStatusNotifierHostRegistered property, and on X11 the window that owns the screen's
 * _NET_SYSTEM_TRAY_S<n> selection. The constructor asks both at once, with a blocking bus call
 * capped at two seconds. After that, bus signals start asynchronous queries, and the native event
 * filter re-runs the X11 lookup when a MANAGER message arrives or the watched owner window is
 * destroyed. Every later change goes through update(), which emits availabilityChanged only when
 * isAvailable() flips. After iconMade() fixes the icon kind, only that kind's source counts.
 */
#include "SystemTrayWatcher.h"

#include <QCoreApplication>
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

// Properties.Get for the host property on the watcher's interface. The same message serves both
// the blocking start query and the later asynchronous refreshes.
QDBusMessage hostRegisteredQuery()
{
    QDBusMessage query = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
    query << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return query;
}

// An error reply, such as a timeout or no watcher on the bus, an empty reply, or a value that does
// not convert to true all count as no host.
bool hostRegisteredIn(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// Qt's xcb connection is the one the filter sees events of, and the one it asks.
struct X11Connection {
    xcb_connection_t *connection = nullptr;
    int screen = 0;
};

// The screen number names the selection, so screen 0 gives _NET_SYSTEM_TRAY_S0.
std::optional<X11Connection> qtX11Connection()
{
    // Other platforms may offer the interface too (offscreen does, without a display).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display() || !x11->connection())
        return std::nullopt;
    return X11Connection { x11->connection(), DefaultScreen(x11->display()) };
}

// only_if_exists is false, so a missing atom is created. A failed request gives XCB_ATOM_NONE,
// which the caller treats as a reason to give up on XEmbed. The reply is malloc'd by xcb, so
// std::free releases it.
xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, quint16(name.size()), name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// The X11 side is set up first so that it works even when the bus is not connected.
SystemTrayWatcher::SystemTrayWatcher(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
    followXEmbedTray();
    // Without a bus, statusNotifierHost_ stays false and only an XEmbed tray can make the tray
    // available.
    if (!bus_.isConnected())
        return;
    serviceWatcher_ = new QDBusServiceWatcher(watcherService, bus_,
                                              QDBusServiceWatcher::WatchForRegistration
                                                  | QDBusServiceWatcher::WatchForUnregistration,
                                              this);
    // A newly registered watcher may have no host yet, so its property is asked for rather than
    // assumed.
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this,
            &SystemTrayWatcher::refreshStatusNotifierHost);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { update([this] { statusNotifierHost_ = false; }); });
    // A watcher may start before the panel that shows its items registers as their host.
    for (const char *signal : { "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered" })
        bus_.connect(watcherService, watcherPath, watcherInterface, QLatin1String(signal), this,
                     SLOT(refreshStatusNotifierHost()));

    // This is assigned directly rather than through update(), because nothing can be connected to
    // availabilityChanged while the constructor runs. A timed-out call yields an error reply and
    // so false.
    if (bus_.interface()->isServiceRegistered(watcherService))
        statusNotifierHost_ = hostRegisteredIn(bus_.call(hostRegisteredQuery(), QDBus::Block, startQueryTimeoutMs));
}

// The filter is installed only once xembedSelection_ is set, so it is removed only in that case.
SystemTrayWatcher::~SystemTrayWatcher()
{
    if (xembedSelection_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The weak_ptr keeps one watcher while any holder exists. After the last holder releases it, the
// next call makes a fresh watcher that asks again and starts with the icon kind undecided.
std::shared_ptr<SystemTrayWatcher> SystemTrayWatcher::shared()
{
    static std::weak_ptr<SystemTrayWatcher> current;
    std::shared_ptr<SystemTrayWatcher> watcher = current.lock();
    if (!watcher) {
        watcher = std::make_shared<SystemTrayWatcher>();
        current = watcher;
    }
    return watcher;
}

// Once the kind is fixed, the other source no longer counts. For example, with an XEmbed icon, a
// host that registers later still leaves this false.
bool SystemTrayWatcher::isAvailable() const
{
    switch (iconKind_) {
    case IconKind::statusNotifierItem:
        return statusNotifierHost_;
    case IconKind::xembed:
        return xembedTrayOwner_ != XCB_WINDOW_NONE;
    case IconKind::undecided:
        break;
    }
    return statusNotifierHost_ || xembedTrayOwner_ != XCB_WINDOW_NONE;
}

// This mirrors Qt's own choice at icon creation: a registered host means a StatusNotifierItem,
// anything else means XEmbed.
void SystemTrayWatcher::iconMade()
{
    if (iconKind_ == IconKind::undecided)
        update([this] { iconKind_ = statusNotifierHost_ ? IconKind::statusNotifierItem : IconKind::xembed; });
}

// Only a flip is reported, so the new value is always the opposite of the old one.
template<typename Change>
void SystemTrayWatcher::update(Change change)
{
    const bool wasAvailable = isAvailable();
    change();
    if (isAvailable() != wasAvailable)
        emit availabilityChanged(!wasAvailable);
}

// The call watcher is parented to this object, so it goes with it if no reply ever comes. When
// refreshes overlap, each answer is applied in the order the replies arrive.
void SystemTrayWatcher::refreshStatusNotifierHost()
{
    auto *call = new QDBusPendingCallWatcher(bus_.asyncCall(hostRegisteredQuery()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        call->deleteLater();
        const bool registered = hostRegisteredIn(call->reply());
        update([this, registered] { statusNotifierHost_ = registered; });
    });
}

// Only the first successful call interns the atoms and installs the filter. Later calls, made from
// the filter, just ask for the owner again. If interning fails, no filter is installed and
// xembedTrayOwner_ stays at none.
void SystemTrayWatcher::followXEmbedTray()
{
    const std::optional<X11Connection> x11 = qtX11Connection();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection;
    if (!xembedSelection_) {
        const xcb_atom_t selection = internAtom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(x11->screen));
        managerMessage_ = internAtom(connection, "MANAGER");
        if (selection == XCB_ATOM_NONE || managerMessage_ == XCB_ATOM_NONE)
            return;
        xembedSelection_ = selection;
        // Qt's connection listens to the root window's structure, where a tray that starts
        // announces itself with a MANAGER message.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // The tray's window may go between the question and the watch: then the question is asked
    // again, until the owner asked for is the one watched, or there is none.
    for (;;) {
        // The owner is asked for, then StructureNotify is selected on its window. An error there,
        // such as the window being gone already, sends the loop back to ask again.
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, *xembedSelection_), nullptr),
            &std::free);
        const xcb_window_t window = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
        // An owner that is already watched is not selected again. No owner records none, which
        // makes an XEmbed tray unavailable.
        if (window == XCB_WINDOW_NONE || window == xembedTrayOwner_) {
            update([this, window] { xembedTrayOwner_ = window; });
            return;
        }
        // Its end comes as a DestroyNotify.
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(connection,
                              xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        if (!error) {
            update([this, window] { xembedTrayOwner_ = window; });
            return;
        }
    }
}

// Bit 0x80 marks events delivered through SendEvent, which is how a MANAGER message reaches the
// root window. Masking it lets both kinds of event match.
bool SystemTrayWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    // Only 32-bit client messages are checked. xembedSelection_ is always set here, because the
    // filter is installed only after it is.
    case XCB_CLIENT_MESSAGE: {
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        // Its second value is the selection that got a new owner.
        if (client->type == managerMessage_ && client->format == 32 && client->data.data32[1] == *xembedSelection_)
            followXEmbedTray();
        break;
    }
    // The none check keeps a destroyed window with id 0 from matching when no owner is watched.
    case XCB_DESTROY_NOTIFY:
        if (static_cast<const xcb_destroy_notify_event_t *>(message)->window == xembedTrayOwner_
            && xembedTrayOwner_ != XCB_WINDOW_NONE)
            followXEmbedTray();
        break;
    default:
        break;
    }
    // Qt's own tray icon and tracker see the same events.
    return false;
}

} // namespace velmora
