#include "DesktopFileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace velmora {

DesktopFileManager::DesktopFileManager(QDBusConnection bus, FolderOpener openFolder)
    : bus_(std::move(bus))
    , openFolder_(openFolder ? std::move(openFolder) : FolderOpener([](const QUrl &folder) {
        return QDesktopServices::openUrl(folder);
    }))
{
}

void DesktopFileManager::showItems(const QList<QUrl> &files, std::function<void()> whenUnavailable)
{
    if (files.isEmpty())
        return;
    QStringList uris;
    for (const QUrl &file : files)
        uris << file.toString(QUrl::FullyEncoded);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << uris << QString();

    const QUrl folder = QUrl::fromLocalFile(QFileInfo(files.first().toLocalFile()).absolutePath());
    // Asynchronous: a file manager that D-Bus has to start first must not freeze the window.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), &pendingCalls_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [opener = openFolder_, folder, whenUnavailable = std::move(whenUnavailable)](
                         QDBusPendingCallWatcher *call) {
                         if (call->isError() && !opener(folder) && whenUnavailable)
                             whenUnavailable();
                         call->deleteLater();
                     });
}

bool DesktopFileManager::openFolder(const QUrl &folder) const { return openFolder_(folder); }

} // namespace velmora
