#pragma once

#include "XdgOpen.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>

#include <chrono>
#include <functional>

namespace velmora {

// The desktop's file manager. Files are selected through the freedesktop FileManager1 D-Bus
// service; where no file manager offers it, their folder is opened instead. A folder is opened by
// xdg-open, whose exit says whether it found a program for it. Main thread.
class DesktopFileManager {
public:
    using FailureHandler = std::function<void(const QString &reason)>;

    static constexpr std::chrono::milliseconds defaultOpenerWait = XdgOpen::defaultWait;

    // The defaults are the session bus and this program's environment, whose PATH xdg-open is
    // found on. An xdg-open still running after `openerWait` runs the folder's program in its
    // foreground, which counts as opened.
    explicit DesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                                std::chrono::milliseconds openerWait = defaultOpenerWait);

    // Fire and forget: the folder is opened when the D-Bus call fails, and `whenUnavailable` gets
    // the reason when that fails too. Nothing is reported once this object is gone.
    void showItems(const QList<QUrl> &files, FailureHandler whenUnavailable = {});
    // Resolves once the folder is open; throws XdgOpenError with the reason when nothing opened
    // it. What this object holds is copied at the call.
    [[nodiscard]] QCoro::Task<void> openFolder(QUrl folder) const;
    // Fire and forget: `whenUnavailable` gets the reason when nothing opened the folder, unless
    // this object is gone by then.
    void openFolder(QUrl folder, FailureHandler whenUnavailable);

private:
    QDBusConnection bus_;
    XdgOpen opener_;
    // Owns the pending replies, so that none is handled after this object is gone.
    QObject pendingCalls_;
};

} // namespace velmora
