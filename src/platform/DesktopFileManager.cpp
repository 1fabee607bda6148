/*
 * Selects files through an asynchronous FileManager1 ShowItems call and, when that call fails,
 * opens the first file's folder through XdgOpen instead. Each pending reply is a child of
 * pendingCalls_, so it is destroyed with this object.
 */
#include "DesktopFileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>

namespace velmora {

DesktopFileManager::DesktopFileManager(QDBusConnection bus, QProcessEnvironment environment,
                                       std::chrono::milliseconds openerWait)
    : bus_(std::move(bus))
    , opener_(std::move(environment), openerWait)
{
}

void DesktopFileManager::showItems(const QList<QUrl> &files, FailureHandler whenUnavailable)
{
    if (files.isEmpty())
        return;
    QStringList uris;
    for (const QUrl &file : files)
        uris << file.toString(QUrl::FullyEncoded);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the URI list and a startup id; the empty string passes none.
    message << uris << QString();

    // Only the first file's folder is the fallback: for /home/u/a.txt and /tmp/b.txt it opens
    // /home/u.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(files.first().toLocalFile()).absolutePath());
    // Asynchronous: a file manager that D-Bus has to start first must not freeze the window.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), &pendingCalls_);
    // The watcher is the connection's context, so once pendingCalls_ deletes it the lambda and its
    // captured this never run.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, folder, whenUnavailable = std::move(whenUnavailable)](QDBusPendingCallWatcher *call) {
                         if (call->isError())
                             openFolder(folder, whenUnavailable);
                         // Deleted later, not here: the watcher is still emitting finished.
                         call->deleteLater();
                     });
}

QCoro::Task<void> DesktopFileManager::openFolder(QUrl folder) const { return opener_.open(std::move(folder)); }

void DesktopFileManager::openFolder(QUrl folder, FailureHandler whenUnavailable)
{
    opener_.open(std::move(folder), std::move(whenUnavailable));
}

} // namespace velmora
