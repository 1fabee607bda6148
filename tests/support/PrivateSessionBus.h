#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace velmora::test {

// A D-Bus session bus of one test's own. It has no activatable services, so nothing on it can
// start or reach the user's desktop services (file manager, keyring).
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Why the bus could not be started; empty when it runs.
    [[nodiscard]] const QString &unavailableReason() const { return unavailableReason_; }
    [[nodiscard]] const QString &address() const { return address_; }

    // A new connection of this process to the bus, closed with the bus.
    [[nodiscard]] QDBusConnection connect();

    // Makes this bus the session bus of libraries that read DBUS_SESSION_BUS_ADDRESS (libsecret)
    // for the rest of this object's life. The bus then runs until the process ends.
    void becomeProcessSessionBus();

    // Starts gnome-keyring-daemon's Secret Service on this bus with a throw-away home and an
    // unlocked login keyring. Returns why it failed, or an empty text.
    [[nodiscard]] QString startKeyring();

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> daemon_ = std::make_unique<QProcess>();
    QProcess keyring_;
    QString address_;
    QString unavailableReason_;
    QStringList connectionNames_;
    bool isProcessSessionBus_ = false;
    struct SavedVariable {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    QList<SavedVariable> savedEnvironment_;
};

} // namespace velmora::test
