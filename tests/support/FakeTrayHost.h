#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace velmora::test {

class FakeStatusNotifierWatcher;

// A panel's system tray on a test's session bus: the StatusNotifierWatcher service, with or
// without a host that shows the items, and the items that programs register with it. It is
// served from a thread of its own, so that a program's blocking calls into it, this process's
// own included, are answered.
class FakeTrayHost {
public:
    explicit FakeTrayHost(QString busAddress);
    ~FakeTrayHost();
    FakeTrayHost(const FakeTrayHost &) = delete;
    FakeTrayHost &operator=(const FakeTrayHost &) = delete;

    // Takes the watcher's name on the bus; with a host, items are shown from the start.
    [[nodiscard]] bool start(bool withHost = true);
    // A host registers with the watcher that started without one.
    void registerHost();
    // The watcher leaves the bus, as when the panel ends.
    void stop();

    // The registered items, each as its bus name and object path ("…/StatusNotifierItem").
    [[nodiscard]] QStringList items() const;

private:
    QString busAddress_;
    QString connectionName_;
    QThread thread_;
    FakeStatusNotifierWatcher *watcher_ = nullptr;
};

} // namespace velmora::test
