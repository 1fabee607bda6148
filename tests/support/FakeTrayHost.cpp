/*
 * Serves a test StatusNotifierWatcher over D-Bus from a worker thread that FakeTrayHost owns. The
 * watcher object is created in the test's thread and moved to that thread. Every bus step runs
 * there through blocking queued calls, so the test thread waits for each one to finish:
 * connecting, registering the object and the service, unregistering, disconnecting and deleting.
 * The bus then delivers method calls and property reads in the worker thread, while the test
 * thread reads the items and sets the host flag, so both sides go through the watcher's mutex.
 */
#include "FakeTrayHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMutex>
#include <QMutexLocker>

namespace velmora::test {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // Read by the bus in the watcher's thread as the IsStatusNotifierHostRegistered property and
    // set from the test thread, hence the lock.
    [[nodiscard]] bool isHostRegistered() const
    {
        QMutexLocker lock(&mutex_);
        return hostRegistered_;
    }
    [[nodiscard]] static int protocolVersion() { return 0; }
    [[nodiscard]] QStringList items() const
    {
        QMutexLocker lock(&mutex_);
        return items_;
    }

    void setHostRegistered(bool registered)
    {
        QMutexLocker lock(&mutex_);
        hostRegistered_ = registered;
    }

public slots:
    // The item names itself by its bus name (the item's path is then the standard one) or by its
    // object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString &serviceOrPath, const QDBusMessage &message)
    {
        // A path is joined to the caller's bus name, so ":1.42" with "/tray" gives ":1.42/tray".
        // Any other value is taken as a bus name, so "org.x.app" gives
        // "org.x.app/StatusNotifierItem". Registering the same item again appends it again.
        const QString item = serviceOrPath.startsWith(u'/')
            ? message.service() + serviceOrPath
            : serviceOrPath + QStringLiteral("/StatusNotifierItem");
        {
            QMutexLocker lock(&mutex_);
            items_.append(item);
        }
        // Emitted after the lock is released, so a directly connected slot that calls items() does
        // not block on the mutex this call holds.
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString &) { }

signals:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    // Mutable so that the const readers can lock it.
    mutable QMutex mutex_;
    bool hostRegistered_ = false;
    QStringList items_;
};

FakeTrayHost::FakeTrayHost(QString busAddress)
    : busAddress_(std::move(busAddress))
    , connectionName_(QStringLiteral("velmora-fake-tray-%1").arg(quintptr(this)))
{
    thread_.start();
    // Created without a parent so that it can be moved to the worker thread. The destructor
    // deletes it there.
    watcher_ = new FakeStatusNotifierWatcher;
    watcher_->moveToThread(&thread_);
}

FakeTrayHost::~FakeTrayHost()
{
    stop();
    // Closing the connection and deleting the watcher in the watcher's own thread keeps the bus
    // from delivering a call to a deleted object. This needs the thread still running, so quit()
    // and wait() come last.
    QMetaObject::invokeMethod(
        watcher_,
        [this] {
            QDBusConnection::disconnectFromBus(connectionName_);
            delete watcher_;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

// The bus delivers calls in the thread that registered the object, which must be the object's own.
bool FakeTrayHost::start(bool withHost)
{
    // Set before the bus name is taken, so the first property read already sees it.
    watcher_->setHostRegistered(withHost);
    bool started = false;
    QMetaObject::invokeMethod(
        watcher_,
        [this, &started] {
            // Connecting from the worker thread makes it the thread the bus delivers the watcher's
            // calls in. The lambda writes started there, and this thread reads it only after the
            // blocking call returns.
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, connectionName_);
            started = bus.registerObject(watcherPath, watcher_, QDBusConnection::ExportAllContents)
                && bus.registerService(watcherService);
        },
        Qt::BlockingQueuedConnection);
    return started;
}

void FakeTrayHost::registerHost()
{
    watcher_->setHostRegistered(true);
    // The flag is set before the queued emission, so a listener that reads the property on the
    // signal sees true.
    QMetaObject::invokeMethod(watcher_, &FakeStatusNotifierWatcher::StatusNotifierHostRegistered);
}

void FakeTrayHost::stop()
{
    QMetaObject::invokeMethod(
        watcher_,
        [this] {
            // Looks the connection up by name. Before start() it is not connected and nothing is
            // done. The connection itself stays open until the destructor.
            QDBusConnection bus(connectionName_);
            if (!bus.isConnected())
                return;
            bus.unregisterService(watcherService);
            bus.unregisterObject(watcherPath);
        },
        Qt::BlockingQueuedConnection);
}

// Read straight from the test thread under the watcher's mutex.
QStringList FakeTrayHost::items() const { return watcher_->items(); }

} // namespace velmora::test

#include "FakeTrayHost.moc"
