/*
 * Starts a private sway compositor for one test and talks to it through swaymsg. The constructor
 * checks the tools, makes a runtime folder holding a config, starts sway, and waits for its
 * Wayland and IPC sockets. A step that fails stores a message in failure_ and returns early, which
 * leaves the socket paths empty. windows(), windowOf() and command() each run swaymsg against the
 * IPC socket found at start. startTrayHost() points swaybar at the same sockets, and the
 * destructor stops the bar before sway and then deletes the folder.
 */
#include "SwayHarness.h"

#include "HelperProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

namespace velmora::test {

namespace {

// Bound in milliseconds, 30 seconds, on each wait for sway's sockets, a swaymsg run and swaybar's
// start.
constexpr int generousBoundMs = 30000;
constexpr uid_t nobody = 65534;

// Walks the get_tree JSON depth first and appends every node whose app_id is present and not null.
// Tiled children sit under "nodes" and floating ones under "floating_nodes", so both are followed
// at every level.
void collectWindows(const QJsonObject &node, QList<SwayHarness::Window> &windows)
{
    if (node.contains(QStringLiteral("app_id")) && !node.value(QStringLiteral("app_id")).isNull()) {
        windows.append({ node.value(QStringLiteral("app_id")).toString(), node.value(QStringLiteral("name")).toString(),
                         qint64(node.value(QStringLiteral("pid")).toDouble()),
                         node.value(QStringLiteral("visible")).toBool(),
                         node.value(QStringLiteral("focused")).toBool() });
    }
    for (const char *children : { "nodes", "floating_nodes" }) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectWindows(child.toObject(), windows);
    }
}

} // namespace

std::optional<QString> SwayHarness::unavailableReason()
{
    for (const char *tool : { "sway", "swaymsg", "swaybar" }) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/setup installs sway)").arg(QLatin1String(tool));
    }
    if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return QStringLiteral("setpriv is not installed, and sway does not run as root");
    return std::nullopt;
}

SwayHarness::SwayHarness()
{
    if (const auto reason = unavailableReason()) {
        failure_ = *reason;
        return;
    }
    const bool asRoot = ::geteuid() == 0;
    // In /tmp itself, so that nobody can reach it when the harness runs as root.
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/velmora-sway-XXXXXX";
    // mkdtemp replaces the XXXXXX inside the buffer, so afterwards folder holds the real path,
    // created with mode 0700.
    if (!::mkdtemp(folder.data())) {
        failure_ = QStringLiteral("cannot make a runtime folder for sway");
        return;
    }
    runtime_ = QString::fromLocal8Bit(folder);
    QFile config(runtime_ + QStringLiteral("/config"));
    if (!config.open(QIODevice::WriteOnly)
        // The bar is the test's to start, with the session bus it picks: sway starts none.
        || config.write("xwayland disable\n"
                        "output HEADLESS-1 resolution 1280x800\n"
                        "workspace_layout tabbed\n"
                        "bar {\n  id tray\n  swaybar_command true\n  tray_output *\n}\n")
            < 0) {
        failure_ = QStringLiteral("cannot write sway's configuration");
        return;
    }
    config.close();
    // sway, running as nobody, must create its sockets in the 0700 folder and read the config, so
    // both change owner first.
    if (asRoot && (::chown(folder.constData(), nobody, nobody) != 0
                   || ::chown(QFile::encodeName(config.fileName()).constData(), nobody, nobody) != 0)) {
        failure_ = QStringLiteral("cannot hand sway's runtime folder to nobody");
        return;
    }

    // Starts from an empty environment, so no DISPLAY, WAYLAND_DISPLAY or session bus of the
    // test's own session reaches sway. XDG_RUNTIME_DIR is the private folder, which is where the
    // sockets appear.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), runtime_);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    sway_.setProcessEnvironment(environment);
    sway_.setStandardInputFile(QProcess::nullDevice());
    sway_.setStandardOutputFile(runtime_ + QStringLiteral("/sway.log"));
    sway_.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList swayCommand = { QStringLiteral("sway"), QStringLiteral("-c"), config.fileName() };
    if (asRoot) {
        // The death signal is set after the change of user, which would clear one set before.
        sway_.start(QStringLiteral("setpriv"), QStringList { QStringLiteral("--reuid=%1").arg(nobody),
                                                             QStringLiteral("--regid=%1").arg(nobody),
                                                             QStringLiteral("--clear-groups"),
                                                             QStringLiteral("--pdeathsig=TERM"), QStringLiteral("--") }
                                                   + swayCommand);
    } else {
        endWithThisProcess(sway_);
        sway_.start(swayCommand.first(), swayCommand.mid(1));
    }

    // sway makes its Wayland socket and then its IPC socket once it runs.
    const QDir dir(runtime_);
    // Also ends as soon as sway exits, so a crash fails at once rather than after the bound.
    // QDir::System is needed to list sockets at all, and 'wayland-?' matches exactly one character
    // after the dash.
    const bool ready = QTest::qWaitFor(
        [&] {
            return sway_.state() == QProcess::NotRunning
                || (!dir.entryList({ QStringLiteral("wayland-?") }, QDir::System).isEmpty()
                    && !dir.entryList({ QStringLiteral("sway-ipc.*.sock") }, QDir::System).isEmpty());
        },
        generousBoundMs);
    // Covers both a timeout and an early exit. Only the last 2000 bytes of the log go into the
    // message, and a log that cannot be opened adds nothing.
    if (!ready || sway_.state() == QProcess::NotRunning) {
        QFile log(runtime_ + QStringLiteral("/sway.log"));
        (void)log.open(QIODevice::ReadOnly);
        failure_ = QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(log.readAll().right(2000));
        return;
    }
    waylandDisplay_ = dir.filePath(dir.entryList({ QStringLiteral("wayland-?") }, QDir::System).constFirst());
    ipcSocket_ = dir.filePath(dir.entryList({ QStringLiteral("sway-ipc.*.sock") }, QDir::System).constFirst());
}

// The bar is a client of sway, so it stops first. runtime_ is still empty when setup ended before
// mkdtemp succeeded, and then nothing is removed.
SwayHarness::~SwayHarness()
{
    stopProcess(bar_);
    stopProcess(sway_);
    if (!runtime_.isEmpty())
        QDir(runtime_).removeRecursively();
}

// -s names the socket directly and -r asks for raw JSON. On a timeout swaymsg is stopped and an
// empty array comes back, which parses to a null document, so windows() then gives an empty list
// and command() gives false.
QByteArray SwayHarness::swaymsg(const QStringList &arguments) const
{
    QProcess swaymsg;
    swaymsg.setStandardInputFile(QProcess::nullDevice());
    swaymsg.start(QStringLiteral("swaymsg"),
                  QStringList { QStringLiteral("-s"), ipcSocket_, QStringLiteral("-r") } + arguments);
    if (!swaymsg.waitForFinished(generousBoundMs)) {
        stopProcess(swaymsg);
        return {};
    }
    return swaymsg.readAllStandardOutput();
}

QList<SwayHarness::Window> SwayHarness::windows() const
{
    QList<Window> windows;
    collectWindows(QJsonDocument::fromJson(swaymsg({ QStringLiteral("-t"), QStringLiteral("get_tree") })).object(),
                   windows);
    return windows;
}

// Reads a fresh tree on each call, and the first window with that pid wins.
std::optional<SwayHarness::Window> SwayHarness::windowOf(qint64 processId) const
{
    for (const Window &window : windows()) {
        if (window.processId == processId)
            return window;
    }
    return std::nullopt;
}

// sway answers with an array of result objects; for example, "[pid=42] move scratchpad" gives
// [{"success": true}]. Every result must report success, and an empty array from a timeout or
// unparsable output counts as failure.
bool SwayHarness::command(const QString &command) const
{
    const QJsonArray results = QJsonDocument::fromJson(swaymsg({ command })).array();
    return !results.isEmpty()
        && std::all_of(results.begin(), results.end(), [](const QJsonValue &result) {
               return result.toObject().value(QStringLiteral("success")).toBool();
           });
}

// Copies the given environment, which carries the session bus, and adds the compositor's socket
// paths. '-b tray' matches the bar id in the config, so swaybar takes that bar's tray_output.
// Success means only that the process started.
QString SwayHarness::startTrayHost(const QProcessEnvironment &environment)
{
    QProcessEnvironment barEnvironment = environment;
    barEnvironment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay_);
    barEnvironment.insert(QStringLiteral("SWAYSOCK"), ipcSocket_);
    bar_.setProcessEnvironment(barEnvironment);
    bar_.setStandardInputFile(QProcess::nullDevice());
    bar_.setStandardOutputFile(runtime_ + QStringLiteral("/swaybar.log"));
    bar_.setProcessChannelMode(QProcess::MergedChannels);
    endWithThisProcess(bar_);
    bar_.start(QStringLiteral("swaybar"), { QStringLiteral("-s"), ipcSocket_, QStringLiteral("-b"), QStringLiteral("tray") });
    if (!bar_.waitForStarted(generousBoundMs))
        return QStringLiteral("swaybar did not start: ") + bar_.errorString();
    return {};
}

void SwayHarness::stopTrayHost() { stopProcess(bar_); }

} // namespace velmora::test
