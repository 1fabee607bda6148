// Prints how the program starts on the workspace of the home it is given: the time from the
// process's start to the end of the window's first paint, the time until each list is loaded
// and shown, the longest stall of the main thread meanwhile, the keystrokes of a search over the
// Host blocks until the list has repainted, and the peak memory. Then, for the Config and Known
// Hosts tabs, the longest stall while the tab is first shown and, for each sort order chosen in
// turn, the longest stall and the time until the list painted in the new order. Each figure
// stands beside its goal. Measured in one process started for it; scripts/bench gives it a home
// of its own.
#include "AppModel.h"
#include "kit/controls/SearchField.h"
#include "shell/AppController.h"
#include "shell/AppShellView.h"
#include "shell/MainWindow.h"
#include "shell/VelmoraApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace velmora;

namespace {

// Milliseconds from the process's start, as the kernel recorded it (in clock ticks since boot,
// so to 10 ms on most machines), to the moment this is called.
double millisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command, whose name may hold spaces, start behind its last ")".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // starttime is field 22 of the line, the 20th after the command.
    const double startTicks = fields.value(19).toDouble();
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// Times measured against the process's start.
class Clock {
public:
    Clock()
        : offset_(millisecondsSinceProcessStart())
    {
        timer_.start();
    }
    [[nodiscard]] double now() const { return offset_ + double(timer_.nsecsElapsed()) / 1e6; }

private:
    double offset_;
    QElapsedTimer timer_;
};

// Watches what the window paints: the end of its first frame and of each paint of a list.
class WatchingApplication : public QApplication {
public:
    using QApplication::QApplication;

    const Clock clock;
    QWidget *window = nullptr;
    std::optional<double> firstFrameEnd;
    std::optional<double> lastListPaintEnd;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool result = QApplication::notify(receiver, event);
        if (window && !firstFrameEnd && (type == QEvent::Expose || type == QEvent::UpdateRequest)
            && receiver == window->windowHandle() && window->windowHandle()->isExposed()) {
            firstFrameEnd = clock.now();
        }
        if (type == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(receiver);
            if (widget && qobject_cast<QAbstractItemView *>(widget->parentWidget()))
                lastListPaintEnd = clock.now();
        }
        return result;
    }
};

// The lateness of a 10 ms timer on the main thread: how long it could not run.
class StallMeter : public QObject {
public:
    explicit StallMeter(const Clock &clock)
        : clock_(clock)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const double now = clock_.now();
            worst_ = std::max(worst_, now - last_ - interval);
            last_ = now;
        });
        last_ = clock_.now();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    // Forgets what it saw and measures from now.
    void restart()
    {
        worst_ = 0;
        last_ = clock_.now();
        timer_.start();
    }
    [[nodiscard]] double worst() const { return worst_; }

private:
    static constexpr int interval = 10;
    const Clock &clock_;
    QTimer timer_;
    double last_ = 0;
    double worst_ = 0;
};

// The list view shown in the current tab, if the tab has one.
QAbstractItemView *shownList(MainWindow &window)
{
    for (QAbstractItemView *view : window.findChildren<QAbstractItemView *>()) {
        if (view->isVisible())
            return view;
    }
    return nullptr;
}

SearchField *shownSearchField(MainWindow &window)
{
    for (SearchField *field : window.findChildren<SearchField *>()) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

void printFigure(const char *what, std::optional<double> milliseconds, const char *goal = "")
{
    if (milliseconds)
        std::printf("  %-48s %9.1f ms   %s\n", what, *milliseconds, goal);
    else
        std::printf("  %-48s %12s   %s\n", what, "—", goal);
}

constexpr int bound = 120000;
constexpr int settleMilliseconds = 500;

// How a tab's list met a change: the longest stall of the main thread from the change until the
// list painted what it asked for, and that time.
struct ListFigures {
    std::optional<double> painted;
    double worstStall = 0;
};

// Runs `change` and waits until the shown list has been reset and painted after it, or has
// painted at all when `waitsForReset` is false (a tab that is shown anew builds its list).
ListFigures measureListChange(WatchingApplication &app, MainWindow &window, StallMeter &stalls,
                              const std::function<void()> &change, bool waitsForReset)
{
    std::optional<double> reset;
    QMetaObject::Connection resets;
    if (QAbstractItemView *list = shownList(window); waitsForReset && list) {
        resets = QObject::connect(list->model(), &QAbstractItemModel::modelReset, &app,
                                  [&] { reset = app.clock.now(); });
    }
    app.lastListPaintEnd.reset();
    stalls.restart();
    const double started = app.clock.now();
    change();
    // A tab whose list area shows no rows paints no list.
    const auto done = [&] {
        if (!waitsForReset)
            return app.lastListPaintEnd.has_value() || !shownList(window);
        return app.lastListPaintEnd && reset && *app.lastListPaintEnd >= *reset;
    };
    const bool painted = QTest::qWaitFor(done, bound);
    // Work that follows the paint blocks the window as well.
    QTest::qWait(settleMilliseconds);
    stalls.stop();
    QObject::disconnect(resets);
    return { painted && app.lastListPaintEnd ? std::optional(*app.lastListPaintEnd - started) : std::nullopt,
             stalls.worst() };
}

// The tab shown, then each sort order chosen in turn as the sort menu does, ending with the
// order it started in.
template<typename Order>
void measureTab(WatchingApplication &app, AppModel &model, MainWindow &window, StallMeter &stalls, AppTab tab,
                const char *heading, void (AppModel::*setOrder)(Order), Order (AppModel::*order)() const)
{
    std::printf("%s\n", heading);
    const ListFigures shown =
        measureListChange(app, window, stalls, [&] { model.setSelectedTab(tab); }, false);
    printFigure("tab selected until its list painted", shown.painted);
    printFigure("  longest main-thread stall", shown.worstStall, "goal ≤ 50 ms");
    const QAbstractItemView *list = shownList(window);
    if (!list || list->model()->rowCount() == 0)
        return;
    const Order first = (model.*order)();
    std::vector<Order> orders;
    for (const Order candidate : allCases<Order>) {
        if (candidate != first)
            orders.push_back(candidate);
    }
    orders.push_back(first);
    for (const Order next : orders) {
        const ListFigures sorted =
            measureListChange(app, window, stalls, [&] { (model.*setOrder)(next); }, true);
        const QByteArray what = "sorted by " + title(next).toUtf8() + ", until painted";
        printFigure(what.constData(), sorted.painted, "goal ≤ 300 ms");
        printFigure("  longest main-thread stall", sorted.worstStall, "goal ≤ 50 ms");
    }
}

} // namespace

int main(int argc, char **argv)
{
    WatchingApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Start-up figures of Velmora on the workspace of $HOME."));
    parser.addHelpOption();
    // Not "title": Qt takes -title from the arguments as the window's title.
    const QCommandLineOption titleOption(QStringLiteral("heading"), QStringLiteral("Heading of the figures."),
                                         QStringLiteral("text"), QStringLiteral("Start-up"));
    const QCommandLineOption searchOption(QStringLiteral("search"),
                                          QStringLiteral("Typed key by key into the Config search field."),
                                          QStringLiteral("text"));
    parser.addOptions({ titleOption, searchOption });
    parser.process(app);

    VelmoraApp::prepareApplication();
    StallMeter stalls(app.clock);
    VelmoraApp velmora(std::make_unique<AppModel>());
    AppModel &model = velmora.model();
    std::optional<double> keysLoaded, configLoaded, knownHostsLoaded, keysShown;
    // A load has ended when its busy flag goes down, also when it found no file.
    const auto whenLoaded = [&](void (AppModel::*changed)(), bool (AppModel::*isLoading)() const,
                                std::optional<double> &loaded) {
        QObject::connect(&model, changed, &app, [&, isLoading] {
            if (!(model.*isLoading)() && !loaded)
                loaded = app.clock.now();
        });
    };
    whenLoaded(&AppModel::isLoadingKeysChanged, &AppModel::isLoadingKeys, keysLoaded);
    whenLoaded(&AppModel::isLoadingConfigChanged, &AppModel::isLoadingConfig, configLoaded);
    whenLoaded(&AppModel::isLoadingKnownHostsChanged, &AppModel::isLoadingKnownHosts, knownHostsLoaded);
    velmora.controller().showAppWindow();
    MainWindow &window = *velmora.controller().window();
    app.window = &window;
    bool workspaceLoaded = false;
    QObject::connect(&window, &MainWindow::workspaceLoaded, &app, [&] { workspaceLoaded = true; });

    if (!QTest::qWaitFor([&] { return workspaceLoaded && app.firstFrameEnd; }, bound)) {
        std::fprintf(stderr, "The window did not show or load its workspace within %d s.\n", bound / 1000);
        return 1;
    }
    // The Keys list shows its rows in the first paint after its load.
    if (keysLoaded && QTest::qWaitFor([&] { return app.lastListPaintEnd && *app.lastListPaintEnd >= *keysLoaded; }, 1000))
        keysShown = app.lastListPaintEnd;
    stalls.stop();
    const double startupStall = stalls.worst();

    std::printf("%s\n", qPrintable(parser.value(titleOption)));
    printFigure("first window painted", app.firstFrameEnd, "goal < 300 ms in the empty workspace");
    printFigure("keys loaded", keysLoaded);
    printFigure("keys shown", keysShown);
    printFigure("config loaded", configLoaded);
    printFigure("known_hosts loaded", knownHostsLoaded);
    printFigure("longest main-thread stall until then", startupStall, "goal ≤ 50 ms");

    measureTab(app, model, window, stalls, AppTab::config, "Config tab", &AppModel::setConfigSortOrder,
               &AppModel::configSortOrder);
    std::vector<double> keystrokes;
    int keysWithoutRepaint = 0;
    if (SearchField *field = shownSearchField(window); field && parser.isSet(searchOption)) {
        field->lineEdit()->setFocus();
        for (const QChar character : parser.value(searchOption)) {
            app.lastListPaintEnd.reset();
            const double typed = app.clock.now();
            QTest::keyClick(field->lineEdit(), character.toLatin1());
            if (QTest::qWaitFor([&] { return app.lastListPaintEnd.has_value(); }, 1000))
                keystrokes.push_back(*app.lastListPaintEnd - typed);
            else
                ++keysWithoutRepaint;
        }
    }
    if (parser.isSet(searchOption)) {
        std::sort(keystrokes.begin(), keystrokes.end());
        const std::optional<double> median =
            keystrokes.empty() ? std::nullopt : std::optional(keystrokes.at(keystrokes.size() / 2));
        const std::optional<double> worst = keystrokes.empty() ? std::nullopt : std::optional(keystrokes.back());
        const QByteArray what = "\"" + parser.value(searchOption).toUtf8() + "\" typed, per key, median";
        printFigure(what.constData(), median);
        printFigure("  worst", worst, "goal < 100 ms");
        if (keysWithoutRepaint > 0)
            std::printf("  %d keys left the list unpainted for a second\n", keysWithoutRepaint);
    }
    measureTab(app, model, window, stalls, AppTab::knownHosts, "Known Hosts tab",
               &AppModel::setKnownHostsSortOrder, &AppModel::knownHostsSortOrder);

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  %-48s %9.1f MiB\n\n", "peak memory", double(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    return 0;
}
