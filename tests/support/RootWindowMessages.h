#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct _XDisplay;

namespace velmora::test {

// What programs tell the desktop through the root window of a display, as a launcher and a
// window manager would read it: startup notification messages and requests to activate a window.
class RootWindowMessages {
public:
    struct Activation {
        unsigned long window = 0;
        unsigned long time = 0;
        bool operator==(const Activation &) const = default;
    };

    explicit RootWindowMessages(const QString &displayName);
    ~RootWindowMessages();
    RootWindowMessages(const RootWindowMessages &) = delete;
    RootWindowMessages &operator=(const RootWindowMessages &) = delete;

    // Everything received so far, the messages whole ("remove: ID=…").
    [[nodiscard]] QList<QByteArray> startupMessages();
    [[nodiscard]] QList<Activation> activations();

private:
    void read();

    _XDisplay *display_ = nullptr;
    QByteArray partial_;
    QList<QByteArray> startupMessages_;
    QList<Activation> activations_;
};

} // namespace velmora::test
