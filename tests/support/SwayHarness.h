#pragma once

#include <QList>
#include <QProcess>
#include <QString>

#include <optional>

namespace velmora::test {

// A Wayland compositor of one test's own: sway on its headless output, with no input devices,
// drawing in software. sway refuses to run as root, so under root it runs as nobody, in a
// runtime folder of nobody's; a program of the test reaches it by the socket's full path.
// Windows open as tabs of one stack, so that a later window covers an earlier one.
class SwayHarness {
public:
    // A window as the compositor holds it.
    struct Window {
        QString appId;
        QString title;
        qint64 processId = 0;
        bool visible = false;
        bool focused = false;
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

    // The windows of every client, as sway's IPC reports them, those in the scratchpad too.
    [[nodiscard]] QList<Window> windows() const;
    // The window of that process, when it has one mapped.
    [[nodiscard]] std::optional<Window> windowOf(qint64 processId) const;
    // Runs a sway command ("[pid=42] move scratchpad"); whether sway carried it out.
    bool command(const QString &command) const;

    // swaybar as the desktop's system tray, a StatusNotifierItem watcher and host on the session
    // bus of the environment given. Returns why it did not start, or an empty text.
    [[nodiscard]] QString startTrayHost(const QProcessEnvironment &environment);
    // The bar ends, and its tray with it.
    void stopTrayHost();

private:
    [[nodiscard]] QByteArray swaymsg(const QStringList &arguments) const;

    QString runtime_;
    QString waylandDisplay_;
    QString ipcSocket_;
    QString failure_;
    QProcess sway_;
    QProcess bar_;
};

} // namespace velmora::test
