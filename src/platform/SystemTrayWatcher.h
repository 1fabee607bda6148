#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace velmora {

// Whether the desktop has a system tray to put an icon in, and when one starts later or goes.
//
// A tray is a StatusNotifierItem host on the session bus, or on X11 an XEmbed tray, the owner of
// the screen's _NET_SYSTEM_TRAY_S<n> selection. Qt 6.4 asks the session bus once per process, when
// the first QSystemTrayIcon is made, and keeps the answer: every icon of the process is a
// StatusNotifierItem when a host was registered then, and an XEmbed icon otherwise. So no icon may
// be made before a tray is there, and once one is made only a tray of its kind can show it. An
// icon once made follows its kind of tray by itself: it registers again with a watcher that
// restarts, and docks again in an XEmbed tray that starts anew.
class SystemTrayWatcher : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit SystemTrayWatcher(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SystemTrayWatcher() override;

    // The session bus's watcher that every part of the program shares while any holds it: the
    // tray the window hides in is the one the Settings tab tells about, and the kind of icon made
    // counts for both.
    [[nodiscard]] static std::shared_ptr<SystemTrayWatcher> shared();

    // A tray that can show this process's icon.
    [[nodiscard]] bool isAvailable() const;
    // The process's first tray icon was made now: from here on only a tray of the kind Qt made it
    // for counts.
    void iconMade();

signals:
    // A tray became available, or went away.
    void availabilityChanged(bool available);

private slots:
    void refreshStatusNotifierHost();

private:
    enum class IconKind { undecided, statusNotifierItem, xembed };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Runs the change and reports it when it made a tray available or took the last one away.
    template<typename Change>
    void update(Change change);
    void followXEmbedTray();

    QDBusConnection bus_;
    QDBusServiceWatcher *serviceWatcher_ = nullptr;
    bool statusNotifierHost_ = false;
    IconKind iconKind_ = IconKind::undecided;
    // X11 only: the tray's selection and the window that owns it, which the watcher follows.
    std::optional<std::uint32_t> xembedSelection_;
    std::uint32_t managerMessage_ = 0;
    std::uint32_t xembedTrayOwner_ = 0;
};

} // namespace velmora
