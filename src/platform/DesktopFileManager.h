#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

namespace velmora {

// The desktop's file manager. Files are selected through the freedesktop FileManager1 D-Bus
// service; where no file manager offers it, their folder is opened instead. Main thread.
class DesktopFileManager {
public:
    // False when nothing could open the folder.
    using FolderOpener = std::function<bool(const QUrl &folder)>;

    // The defaults are the session bus and the desktop's handler for folders.
    explicit DesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus(), FolderOpener openFolder = {});

    // Fire and forget: the fallback runs when the D-Bus call fails, and `whenUnavailable` when
    // the fallback fails too.
    void showItems(const QList<QUrl> &files, std::function<void()> whenUnavailable = {});
    [[nodiscard]] bool openFolder(const QUrl &folder) const;

private:
    QDBusConnection bus_;
    FolderOpener openFolder_;
    // Owns the pending replies, so that none is handled after this object is gone.
    QObject pendingCalls_;
};

} // namespace velmora
