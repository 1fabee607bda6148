#include "ActivationToken.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace velmora {

namespace {

constexpr const char *xdgActivationVariable = "XDG_ACTIVATION_TOKEN";
constexpr const char *startupIdVariable = "DESKTOP_STARTUP_ID";

QByteArray takeVariable(const char *name)
{
    QByteArray value = qgetenv(name);
    qunsetenv(name);
    return ActivationToken::isWellFormed(value) ? value : QByteArray();
}

// "…_TIME<timestamp>" is the launch's X server time, which window managers that keep other
// programs from stealing the focus compare with the person's last input.
std::optional<quint32> launchTime(const QByteArray &startupId)
{
    const qsizetype mark = startupId.lastIndexOf("_TIME");
    if (mark < 0)
        return std::nullopt;
    bool ok = false;
    const quint32 time = startupId.mid(mark + 5).toUInt(&ok);
    return ok ? std::optional(time) : std::nullopt;
}

// The X11 messages of startup notification, through Qt's own connection to the server.
class X11Startup {
public:
    explicit X11Startup(QWidget *window)
        : window_(xcb_window_t(window->winId()))
    {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->display())
            connection_ = x11->connection();
    }

    [[nodiscard]] bool isValid() const { return connection_ != nullptr; }

    // Read by the window manager when the window is mapped: it ties the window to its launch.
    void setStartupId(const QByteArray &startupId)
    {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_STARTUP_ID"), atom("UTF8_STRING"), 8,
                            quint32(startupId.size()), startupId.constData());
        xcb_flush(connection_);
    }

    // An application's request to activate its window, at the launch's time.
    void requestActivation(quint32 time)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window_;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = time;
        event.data.data32[2] = XCB_NONE;
        xcb_send_event(connection_, false, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(connection_);
    }

    // Ends the launcher's busy feedback. The message goes in pieces of 20 bytes, the first marked
    // as the beginning, the last holding the terminating NUL.
    void endLaunchFeedback(const QByteArray &startupId)
    {
        const QByteArray message = QByteArrayLiteral("remove: ID=") + startupId;
        const xcb_window_t rootWindow = root();
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = rootWindow;
        event.type = atom("_NET_STARTUP_INFO_BEGIN");
        const qsizetype length = message.size() + 1;
        for (qsizetype sent = 0; sent < length; sent += 20) {
            if (sent > 0)
                event.type = atom("_NET_STARTUP_INFO");
            std::memset(event.data.data8, 0, sizeof(event.data.data8));
            std::memcpy(event.data.data8, message.constData() + sent, std::size_t(std::min<qsizetype>(20, length - sent)));
            xcb_send_event(connection_, false, rootWindow, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, false, quint16(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_window_t root()
    {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr), &std::free);
        return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t window_;
};

} // namespace

bool ActivationToken::isWellFormed(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > maximumLength)
        return false;
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return c > ' ' && c < 0x7f && c != '"' && c != '\\'; });
}

ActivationToken ActivationToken::takeFromEnvironment()
{
    return { takeVariable(xdgActivationVariable), takeVariable(startupIdVariable) };
}

void showAtFront(QWidget *window, const ActivationToken &token)
{
    const QString platform = QGuiApplication::platformName();
    std::optional<X11Startup> x11;
    if (platform == QLatin1String("xcb") && !token.desktopStartupId.isEmpty()) {
        x11.emplace(window);
        if (x11->isValid())
            x11->setStartupId(token.desktopStartupId);
        else
            x11.reset();
    }

    window->show();
    window->raise();

    if (platform.startsWith(QLatin1String("wayland")) && !token.xdgActivationToken.isEmpty()) {
        // Qt's Wayland plugin activates with the token it finds in the environment at this
        // moment and takes it out; a compositor without xdg-activation leaves it there.
        qputenv(xdgActivationVariable, token.xdgActivationToken);
        window->activateWindow();
        qunsetenv(xdgActivationVariable);
        return;
    }

    window->activateWindow();
    if (x11) {
        if (const auto time = launchTime(token.desktopStartupId))
            x11->requestActivation(*time);
        x11->endLaunchFeedback(token.desktopStartupId);
    }
}

bool comesToFrontOnlyWhenMapped() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace velmora
