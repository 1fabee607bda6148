#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace velmora {

// Whether the desktop has a system tray to put an icon in, and when one starts later.
//
// A tray is a StatusNotifierItem host on the session bus, or on X11 an XEmbed tray. Qt 6.4 asks
// the session bus once per process and keeps the first answer, so QSystemTrayIcon must not be
// asked, nor made, before a tray is there: this watcher asks the bus itself and follows the
// StatusNotifierWatcher service and its hosts as they come and go.
class SystemTrayWatcher : public QObject {
    Q_OBJECT

public:
    explicit SystemTrayWatcher(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SystemTrayWatcher() override;

    [[nodiscard]] bool isAvailable() const;

signals:
    // A tray became available, or went away.
    void availabilityChanged(bool available);

private slots:
    void refreshStatusNotifierHost();

private:
    void setStatusNotifierHost(bool registered);
    [[nodiscard]] static bool hasXEmbedTray();

    QDBusConnection bus_;
    QDBusServiceWatcher *serviceWatcher_ = nullptr;
    bool statusNotifierHost_ = false;
};

} // namespace velmora
