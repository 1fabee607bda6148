/*
 * Runs a dbus-daemon of its own, listening on a socket in its own folder, for tests that need a
 * session bus apart from the user's. The constructor writes a config that lets any client own any
 * name, starts the daemon and takes the address it prints. Any failure leaves the address empty
 * and sets a reason instead. connect() opens named connections, becomeProcessSessionBus() points
 * this process's environment at the bus, and startKeyring() runs gnome-keyring-daemon on it. The
 * destructor closes the connections, stops the keyring, stops the daemon or keeps it alive, and
 * restores the saved environment.
 */
#include "PrivateSessionBus.h"

#include "HelperProcess.h"

#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace velmora::test {

PrivateSessionBus::PrivateSessionBus()
{
    // Each early return leaves address_ empty with the reason set, and the later steps are not
    // tried.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        unavailableReason_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    if (!dir_.isValid()) {
        unavailableReason_ = QStringLiteral("cannot create a folder for the bus");
        return;
    }
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        unavailableReason_ = QStringLiteral("cannot write ") + config;
        return;
    }
    // The socket path is escaped because it goes inside an XML element.
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:path=%1</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n")
                   .arg(dir_.filePath(QStringLiteral("bus")).toHtmlEscaped())
                   .toUtf8());
    file.close();

    // Set before start() so that the modifier runs in the child.
    endWithThisProcess(*daemon_);
    daemon_->setStandardInputFile(QProcess::nullDevice());
    daemon_->start(QStringLiteral("dbus-daemon"), { QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address") });
    // The address is printed once the bus listens.
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    // Reads until the first newline or until 30 seconds in all have passed; each wait gets only
    // what is left of the deadline. If the daemon exits, the wait fails and the loop ends with
    // what was read.
    while (!output.contains('\n') && daemon_->waitForReadyRead(int(deadline.remainingTime())))
        output += daemon_->readAllStandardOutput();
    // trimmed() drops the newline. An empty result means no address came, and the daemon's error
    // output becomes the reason.
    address_ = QString::fromUtf8(output).trimmed();
    if (address_.isEmpty())
        unavailableReason_ = QStringLiteral("dbus-daemon did not start: ") + QString::fromUtf8(daemon_->readAllStandardError());
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Named connections are closed before the daemon stops.
    for (const QString &name : std::as_const(connectionNames_))
        QDBusConnection::disconnectFromBus(name);
    stopProcess(keyring_);
    // libsecret's shared connection raises SIGTERM in this process when its bus goes away, so that
    // bus lives until the process ends (a QProcess kills its child when it is destroyed).
    if (isProcessSessionBus_) {
        // Allocated with new and never freed, so these QProcess objects are never destroyed and
        // never kill their daemons.
        static auto *const busesOfThisProcess = new QList<QProcess *>;
        busesOfThisProcess->append(daemon_.release());
    } else {
        // stopProcess returns at once when the daemon never started.
        stopProcess(*daemon_);
    }
    // A variable that was unset before is unset again, not set to an empty value.
    for (const SavedVariable &variable : std::as_const(savedEnvironment_)) {
        if (variable.value)
            qputenv(variable.name.constData(), *variable.value);
        else
            qunsetenv(variable.name.constData());
    }
}

QDBusConnection PrivateSessionBus::connect()
{
    // The object's address and a running count keep names unique across instances and calls; for
    // example, the third connect() ends in "-2".
    const QString name = QStringLiteral("velmora-test-%1-%2").arg(quintptr(this)).arg(connectionNames_.size());
    connectionNames_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

void PrivateSessionBus::becomeProcessSessionBus()
{
    // std::nullopt records that the variable was unset, as distinct from set but empty.
    const auto save = [this](const char *name) {
        savedEnvironment_.append({ name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt });
    };
    save("DBUS_SESSION_BUS_ADDRESS");
    save("XDG_CURRENT_DESKTOP");
    isProcessSessionBus_ = true;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    // A KDE desktop would make QtKeychain pick KWallet, which this bus does not offer.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

QString PrivateSessionBus::startKeyring()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        return QStringLiteral("gnome-keyring-daemon is not installed");

    const QString home = dir_.filePath(QStringLiteral("home"));
    const QString runtime = dir_.filePath(QStringLiteral("runtime"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // Owner-only permissions, as expected of an XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The keyring gets this bus and its own home, data, config, cache and runtime folders, so it
    // never reads or writes the user's keyring.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    keyring_.setProcessEnvironment(environment);
    endWithThisProcess(keyring_);

    // The watcher is set up before the daemon starts, so a registration that comes quickly is not
    // missed.
    QDBusConnection bus = connect();
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForRegistration);
    bool registered = false;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &watcher, [&registered] { registered = true; });

    keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                   { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    if (!keyring_.waitForStarted(30000))
        return QStringLiteral("cannot start gnome-keyring-daemon: ") + keyring_.errorString();
    // The login keyring's password, then end of input.
    keyring_.write("test-keyring-password");
    keyring_.closeWriteChannel();

    (void)QTest::qWaitFor([&] { return registered || keyring_.state() == QProcess::NotRunning; }, 60000);
    if (!registered)
        return QStringLiteral("gnome-keyring-daemon did not offer the Secret Service: ")
            + QString::fromUtf8(keyring_.readAllStandardError());
    // An empty string means the keyring is running and offering the Secret Service.
    return {};
}

} // namespace velmora::test
