#include "SwayHarness.h"

#include "HelperProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>

#include <unistd.h>

namespace velmora::test {

namespace {

constexpr int generousBoundMs = 30000;
constexpr uid_t nobody = 65534;

void collectWindows(const QJsonObject &node, QList<SwayHarness::Window> &windows)
{
    if (node.contains(QStringLiteral("app_id")) && !node.value(QStringLiteral("app_id")).isNull()) {
        windows.append({ node.value(QStringLiteral("app_id")).toString(), node.value(QStringLiteral("name")).toString(),
                         qint64(node.value(QStringLiteral("pid")).toDouble()),
                         node.value(QStringLiteral("visible")).toBool() });
    }
    for (const char *children : { "nodes", "floating_nodes" }) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectWindows(child.toObject(), windows);
    }
}

} // namespace

std::optional<QString> SwayHarness::unavailableReason()
{
    for (const char *tool : { "sway", "swaymsg" }) {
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
    if (!::mkdtemp(folder.data())) {
        failure_ = QStringLiteral("cannot make a runtime folder for sway");
        return;
    }
    runtime_ = QString::fromLocal8Bit(folder);
    QFile config(runtime_ + QStringLiteral("/config"));
    if (!config.open(QIODevice::WriteOnly)
        || config.write("xwayland disable\noutput HEADLESS-1 resolution 1280x800\n") < 0) {
        failure_ = QStringLiteral("cannot write sway's configuration");
        return;
    }
    config.close();
    if (asRoot && (::chown(folder.constData(), nobody, nobody) != 0
                   || ::chown(QFile::encodeName(config.fileName()).constData(), nobody, nobody) != 0)) {
        failure_ = QStringLiteral("cannot hand sway's runtime folder to nobody");
        return;
    }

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
    const bool ready = QTest::qWaitFor(
        [&] {
            return sway_.state() == QProcess::NotRunning
                || (!dir.entryList({ QStringLiteral("wayland-?") }, QDir::System).isEmpty()
                    && !dir.entryList({ QStringLiteral("sway-ipc.*.sock") }, QDir::System).isEmpty());
        },
        generousBoundMs);
    if (!ready || sway_.state() == QProcess::NotRunning) {
        QFile log(runtime_ + QStringLiteral("/sway.log"));
        (void)log.open(QIODevice::ReadOnly);
        failure_ = QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(log.readAll().right(2000));
        return;
    }
    waylandDisplay_ = dir.filePath(dir.entryList({ QStringLiteral("wayland-?") }, QDir::System).constFirst());
    ipcSocket_ = dir.filePath(dir.entryList({ QStringLiteral("sway-ipc.*.sock") }, QDir::System).constFirst());
}

SwayHarness::~SwayHarness()
{
    stopProcess(sway_);
    if (!runtime_.isEmpty())
        QDir(runtime_).removeRecursively();
}

QList<SwayHarness::Window> SwayHarness::windows() const
{
    QProcess swaymsg;
    swaymsg.setStandardInputFile(QProcess::nullDevice());
    swaymsg.start(QStringLiteral("swaymsg"),
                  { QStringLiteral("-s"), ipcSocket_, QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree") });
    if (!swaymsg.waitForFinished(generousBoundMs)) {
        stopProcess(swaymsg);
        return {};
    }
    QList<Window> windows;
    collectWindows(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(), windows);
    return windows;
}

} // namespace velmora::test
