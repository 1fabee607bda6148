#include "XDisplayHarness.h"

#include "HelperProcess.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace velmora::test {

namespace {

constexpr int generousBoundMs = 30000;

unsigned long keysymOf(Qt::Key key)
{
    struct Entry {
        Qt::Key key;
        unsigned long keysym;
    };
    static constexpr Entry table[] = {
        { Qt::Key_Return, XK_Return },   { Qt::Key_Enter, XK_KP_Enter },  { Qt::Key_Escape, XK_Escape },
        { Qt::Key_Tab, XK_Tab },         { Qt::Key_Backtab, XK_Tab },     { Qt::Key_Backspace, XK_BackSpace },
        { Qt::Key_Delete, XK_Delete },   { Qt::Key_Space, XK_space },     { Qt::Key_Up, XK_Up },
        { Qt::Key_Down, XK_Down },       { Qt::Key_Left, XK_Left },       { Qt::Key_Right, XK_Right },
        { Qt::Key_Home, XK_Home },       { Qt::Key_End, XK_End },
    };
    for (const Entry &entry : table) {
        if (entry.key == key)
            return entry.keysym;
    }
    // Digits and letters have their Latin-1 code as keysym; X names letters in lower case.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    return NoSymbol;
}

} // namespace

// Input made through XTest reaches Qt on its own connection to the server, so a call cannot
// know when Qt has seen it. The server keeps order: a property written on a window of Qt's after
// the input reaches Qt after the input, so Qt has seen every input once it sees that write.
class XDisplayHarness::SyncMarks : public QAbstractNativeEventFilter {
public:
    SyncMarks(_XDisplay *display)
        : display_(display)
    {
        window_.create();
        atom_ = XInternAtom(display_, "VELMORA_TEST_SYNC_MARK", False);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SyncMarks() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    void waitForAll()
    {
        const long mark = ++sent_;
        XChangeProperty(display_, Window(window_.winId()), atom_, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&mark), 1);
        XFlush(display_);
        (void)QTest::qWaitFor([&] { return seen_ >= mark; }, generousBoundMs);
        // Qt queues the input it read as its own events; these are handled now.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->window == window_.winId() && property->atom == atom_)
            seen_ = sent_;
        return false;
    }

private:
    _XDisplay *display_;
    QWindow window_;
    Atom atom_ = None;
    long sent_ = 0;
    long seen_ = 0;
};

std::optional<QString> XDisplayHarness::unavailableReason()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return QStringLiteral("Xvfb is not installed (scripts/setup installs xvfb)");
    return std::nullopt;
}

XDisplayHarness::XDisplayHarness(QSize screenSize)
{
    if (const auto reason = unavailableReason()) {
        failure_ = *reason;
        return;
    }
    endWithThisProcess(server_);
    server_.setStandardInputFile(QProcess::nullDevice());
    // Xvfb writes the display number it chose to the descriptor given, here its standard output,
    // once it accepts connections.
    server_.start(QStringLiteral("Xvfb"),
                  { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()) });
    QByteArray output;
    const QDeadlineTimer deadline(generousBoundMs);
    while (!output.contains('\n') && server_.waitForReadyRead(int(deadline.remainingTime())))
        output += server_.readAllStandardOutput();
    const QString number = QString::fromLatin1(output).trimmed();
    if (number.isEmpty()) {
        failure_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        stopProcess(server_);
        return;
    }
    displayName_ = QLatin1Char(':') + number;
}

XDisplayHarness::~XDisplayHarness()
{
    closeInput();
    stopProcess(server_);
}

void XDisplayHarness::closeInput()
{
    syncMarks_.reset();
    // The connection's windows go with it.
    clipboardOwner_ = 0;
    if (input_)
        XCloseDisplay(std::exchange(input_, nullptr));
}

void XDisplayHarness::becomeProcessDisplay() const
{
    qputenv("DISPLAY", displayName_.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No desktop session on this display: Qt's plain theme, whatever the user's desktop is.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("WAYLAND_DISPLAY");
}

_XDisplay *XDisplayHarness::input()
{
    if (!input_) {
        input_ = XOpenDisplay(displayName_.toLocal8Bit().constData());
        if (!input_)
            qFatal("cannot open the test display %s", qPrintable(displayName_));
        syncMarks_ = std::make_unique<SyncMarks>(input_);
    }
    return input_;
}

void XDisplayHarness::sync()
{
    XSync(input(), False);
    syncMarks_->waitForAll();
}

void XDisplayHarness::moveTo(const QWidget *widget, std::optional<QPoint> at)
{
    // A widget shown a moment ago has its place only once the pending layouts have run.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPoint global = widget->mapToGlobal(at.value_or(widget->rect().center()));
    XTestFakeMotionEvent(input(), -1, global.x(), global.y(), CurrentTime);
    sync();
}

void XDisplayHarness::focusTopLevelOf(const QWidget *widget)
{
    QWidget *window = widget->window();
    // A popup takes the pointer and keyboard while it is open and is never the active window.
    if (QApplication::activeWindow() == window || window->windowType() == Qt::Popup)
        return;
    // With no window manager, the keyboard stays where it was given; a click-to-focus manager
    // gives it to the window clicked.
    XRaiseWindow(input(), Window(window->winId()));
    XSetInputFocus(input(), Window(window->winId()), RevertToParent, CurrentTime);
    sync();
    (void)QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, generousBoundMs);
}

void XDisplayHarness::click(const QWidget *widget, std::optional<QPoint> at)
{
    focusTopLevelOf(widget);
    moveTo(widget, at);
    XTestFakeButtonEvent(input(), 1, True, CurrentTime);
    XTestFakeButtonEvent(input(), 1, False, CurrentTime);
    sync();
}

void XDisplayHarness::pressKeysym(unsigned long keysym, bool down)
{
    const KeyCode code = XKeysymToKeycode(input(), keysym);
    if (code == 0)
        qFatal("the test display has no key for keysym %lx", keysym);
    XTestFakeKeyEvent(input(), code, down, CurrentTime);
}

void XDisplayHarness::type(const QString &text)
{
    for (const QChar character : text) {
        const unsigned long keysym = character.unicode();
        if (keysym < 0x20 || keysym > 0x7e)
            qFatal("the harness types printable ASCII only");
        const KeyCode code = XKeysymToKeycode(input(), keysym);
        // The shifted level of its key, such as upper case letters and most punctuation.
        const bool shifted = code != 0 && XkbKeycodeToKeysym(input(), code, 0, 0) != keysym;
        if (shifted)
            pressKeysym(XK_Shift_L, true);
        pressKeysym(keysym, true);
        pressKeysym(keysym, false);
        if (shifted)
            pressKeysym(XK_Shift_L, false);
        // Each key is handled before the next, as when a person types.
        sync();
    }
}

void XDisplayHarness::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const unsigned long keysym = keysymOf(key);
    if (keysym == NoSymbol)
        qFatal("the harness has no keysym for Qt key %x", int(key));
    if (key == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    QList<unsigned long> held;
    if (modifiers & Qt::ControlModifier)
        held << XK_Control_L;
    if (modifiers & Qt::ShiftModifier)
        held << XK_Shift_L;
    if (modifiers & Qt::AltModifier)
        held << XK_Alt_L;
    for (const unsigned long modifier : std::as_const(held))
        pressKeysym(modifier, true);
    pressKeysym(keysym, true);
    pressKeysym(keysym, false);
    for (auto modifier = held.crbegin(); modifier != held.crend(); ++modifier)
        pressKeysym(*modifier, false);
    sync();
}

QImage XDisplayHarness::picture() const
{
    // Read through this harness's own connection: the picture is wanted when a check failed,
    // whatever state Qt's connection is in.
    Display *display = const_cast<XDisplayHarness *>(this)->input();
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return {};
    XImage *image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage picture;
    // The server's 24-bit screen comes in 32-bit pixels, as QImage's RGB32 holds them.
    if (image->bits_per_pixel == 32) {
        picture = QImage(reinterpret_cast<const uchar *>(image->data), image->width, image->height,
                         image->bytes_per_line, QImage::Format_RGB32)
                      .copy();
    }
    XDestroyImage(image);
    return picture;
}

namespace {

// The process a window names as its own, if it names one.
std::optional<qint64> processOf(Display *display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<qint64> process;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
            == Success
        && data) {
        if (format == 32 && items == 1)
            process = qint64(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return process;
}

QList<Window> childrenOf(Display *display, Window window)
{
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QList<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
        found = QList<Window>(children, children + count);
    if (children)
        XFree(children);
    return found;
}

bool isViewable(Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Mapped top-level windows whose _NET_WM_PID is the process's, searched one level below the
// root, where Qt puts its windows when no window manager reparents them.
std::optional<Window> viewableWindowOf(Display *display, qint64 processId)
{
    for (const Window child : childrenOf(display, DefaultRootWindow(display))) {
        if (isViewable(display, child) && processOf(display, child) == processId)
            return child;
    }
    return std::nullopt;
}

// The mapped windows of the process's that carry XEmbed's information, anywhere in the tree: Qt
// gives it to every window it makes, the tray icon's among them.
void collectXEmbedWindows(Display *display, Window under, qint64 processId, Atom xembedInfo, QList<Window> &found)
{
    for (const Window child : childrenOf(display, under)) {
        if (isViewable(display, child) && processOf(display, child) == processId) {
            int count = 0;
            Atom *properties = XListProperties(display, child, &count);
            if (properties && std::find(properties, properties + count, xembedInfo) != properties + count)
                found.append(child);
            if (properties)
                XFree(properties);
        }
        collectXEmbedWindows(display, child, processId, xembedInfo, found);
    }
}

} // namespace

bool XDisplayHarness::showsWindowOf(qint64 processId) const
{
    Display *display = const_cast<XDisplayHarness *>(this)->input();
    return viewableWindowOf(display, processId).has_value();
}

bool XDisplayHarness::focusWindowOf(qint64 processId)
{
    const std::optional<Window> window = viewableWindowOf(input(), processId);
    if (!window)
        return false;
    XRaiseWindow(input(), *window);
    XSetInputFocus(input(), *window, RevertToParent, CurrentTime);
    XSync(input(), False);
    return true;
}

void XDisplayHarness::copyAsAnotherProgram()
{
    Display *display = input();
    if (!clipboardOwner_)
        clipboardOwner_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), clipboardOwner_, CurrentTime);
    sync();
}

bool XDisplayHarness::anotherProgramHoldsTheClipboard()
{
    Display *display = input();
    return clipboardOwner_ && XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) == clipboardOwner_;
}

std::optional<unsigned long> XDisplayHarness::windowOf(qint64 processId) const
{
    Display *display = const_cast<XDisplayHarness *>(this)->input();
    const std::optional<Window> window = viewableWindowOf(display, processId);
    return window ? std::optional<unsigned long>(*window) : std::nullopt;
}

std::optional<QByteArray> XDisplayHarness::windowProperty(qint64 processId, const char *name) const
{
    Display *display = const_cast<XDisplayHarness *>(this)->input();
    const std::optional<Window> window = viewableWindowOf(display, processId);
    const Atom property = XInternAtom(display, name, True);
    if (!window || property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<QByteArray> value;
    if (XGetWindowProperty(display, *window, property, 0, 4096, False, AnyPropertyType, &type, &format, &items,
                           &after, &data)
            == Success
        && type != None && format == 8 && data)
        value = QByteArray(reinterpret_cast<const char *>(data), qsizetype(items));
    if (data)
        XFree(data);
    return value;
}

std::optional<qint64> XDisplayHarness::trayIconHolderOf(qint64 processId) const
{
    Display *display = const_cast<XDisplayHarness *>(this)->input();
    const Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", True);
    if (xembedInfo == None)
        return std::nullopt;
    QList<Window> candidates;
    collectXEmbedWindows(display, DefaultRootWindow(display), processId, xembedInfo, candidates);
    // The embedded one lies inside a window that names another process: the tray's.
    for (const Window candidate : std::as_const(candidates)) {
        for (Window window = candidate;;) {
            Window root = 0, parent = 0;
            Window *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, window, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            if (parent == None || parent == root)
                break;
            window = parent;
            if (const std::optional<qint64> holder = processOf(display, window); holder && *holder != processId)
                return holder;
        }
    }
    return std::nullopt;
}

bool XDisplayHarness::closeWindowOf(qint64 processId)
{
    const std::optional<Window> window = viewableWindowOf(input(), processId);
    if (!window)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = XInternAtom(input(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(input(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(input(), *window, False, NoEventMask, &event);
    XSync(input(), False);
    return true;
}

} // namespace velmora::test
