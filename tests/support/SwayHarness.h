#pragma once

#include <QList>
#include <QProcess>
#include <QString>

#include <optional>

namespace velmora::test {

// A Wayland compositor of one test's own: sway on its headless output, with no input devices,
// drawing in software. sway refuses to run as root, so under root it runs as nobody, in a
// runtime folder of nobody's; a program of the test reaches it by the socket's full path.
class SwayHarness {
public:
    // A window as the compositor holds it.
    struct Window {
        QString appId;
        QString title;
        qint64 processId = 0;
        bool visible = false;
    };

    // Why this machine cannot run the harness, or nothing when it can.
    [[nodiscard]] static std::optional<QString> unavailableReason();

    SwayHarness();
    ~SwayHarness();
    SwayHarness(const SwayHarness &) = delete;
    SwayHarness &operator=(const SwayHarness &) = delete;

    // Why sway did not start; empty when it runs.
    [[nodiscard]] const QString &failure() const { return failure_; }
    // WAYLAND_DISPLAY for a client: the compositor's socket.
    [[nodiscard]] const QString &waylandDisplay() const { return waylandDisplay_; }

    // The windows of every client, as sway's IPC reports them.
    [[nodiscard]] QList<Window> windows() const;

private:
    QString runtime_;
    QString waylandDisplay_;
    QString ipcSocket_;
    QString failure_;
    QProcess sway_;
};

} // namespace velmora::test
