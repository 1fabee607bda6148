/*
 * Opens its own X connection, listens on the display's root window, and sorts the client messages
 * sent there into startup-notification texts and _NET_ACTIVE_WINDOW requests. Both getters first
 * drain pending events through read(), so results accumulate across calls and each call returns
 * everything received since construction.
 */
#include "RootWindowMessages.h"

#include <X11/Xlib.h>

namespace velmora::test {

RootWindowMessages::RootWindowMessages(const QString &displayName)
    : display_(XOpenDisplay(displayName.toLocal8Bit().constData()))
{
    if (!display_)
        qFatal("cannot open the test display %s", qPrintable(displayName));
    // Startup messages come with the property mask, activation requests with the substructure
    // ones; only a window manager may take the redirection.
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask | SubstructureNotifyMask);
    // Waits until the server has applied the event selection, so that messages sent right after
    // construction are not missed.
    XSync(display_, False);
}

RootWindowMessages::~RootWindowMessages() { XCloseDisplay(display_); }

QList<QByteArray> RootWindowMessages::startupMessages()
{
    read();
    return startupMessages_;
}

QList<RootWindowMessages::Activation> RootWindowMessages::activations()
{
    read();
    return activations_;
}

void RootWindowMessages::read()
{
    const Atom begin = XInternAtom(display_, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display_, "_NET_STARTUP_INFO", False);
    const Atom activeWindow = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    // The round trip makes the server deliver the events it has queued by now, so XPending sees
    // them.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != ClientMessage)
            continue;
        const XClientMessageEvent &message = event.xclient;
        if (message.message_type == activeWindow && message.format == 32) {
            // Under the EWMH convention, data.l[1] carries the request's timestamp.
            activations_.append({ message.window, static_cast<unsigned long>(message.data.l[1]) });
        } else if ((message.message_type == begin || message.message_type == more) && message.format == 8) {
            // Startup info arrives in 20-byte pieces: a BEGIN piece starts a new text, and plain
            // pieces continue it.
            if (message.message_type == begin)
                partial_.clear();
            // A message ends at its NUL, in the piece that holds it.
            for (const char byte : message.data.b) {
                if (byte == '\0') {
                    startupMessages_.append(partial_);
                    partial_.clear();
                    break;
                }
                partial_.append(byte);
            }
        }
    }
}

} // namespace velmora::test
