// Prints Velmora's time beside the time of OpenSSH's own tool doing the same job on the same
// input. Each Velmora case runs in a child process of this program, so that the peak memory
// reported is that case's alone: once timed inside the process after a warm-up, and once as a
// whole process doing the job a single time, timed from outside as the peer is.
#include "BenchCases.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, passed unchanged to every spawned command.
extern char **environ;

using namespace velmora::bench;
using std::chrono::nanoseconds;

namespace {

// What one command gave when run through the measuring program: its output if captured, and the
// three figures that program wrote.
struct ProcessRun {
    QByteArray output;
    nanoseconds wallTime {};
    nanoseconds cpuTime {}; // user and system
    // ru_maxrss of the measuring program's child, as wait4 reported it there.
    long peakKiB = 0;
};

std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

// Runs the program to its end with standard input from the null device; standard output is
// captured or thrown away, and so is standard error when `quiet` (ssh -G warns that it would
// not allocate a terminal). Fails unless it exits with 0.
ProcessRun runProcess(const QStringList &command, bool capturingOutput, bool quiet = false)
{
    // The measuring program writes its figures into this file by name; the file stays open here
    // and is read back after the child has ended.
    QTemporaryFile figures;
    if (!figures.open())
        throw failure(QStringLiteral("cannot make a temporary file: %1").arg(figures.errorString()));
    // The measuring program comes first, then the figures file, then the command: it runs its
    // argv[2] onward and writes wall time, CPU time and peak into its argv[1].
    std::vector<QByteArray> encoded { VELMORA_MEASURED_RUN, QFile::encodeName(figures.fileName()) };
    for (const QString &argument : command)
        encoded.push_back(QFile::encodeName(argument));
    // These pointers point into `encoded`, which must outlive the spawn.
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2] = { -1, -1 };
    // O_CLOEXEC keeps both pipe ends out of the child except for the stdout copy that dup2 makes,
    // so the read end sees end of file once the command's output closes.
    if (capturingOutput && ::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw failure(QStringLiteral("pipe: %1").arg(qt_error_string(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is the null device, so no command can wait on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (capturingOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    ProcessRun run;
    pid_t pid = -1;
    // posix_spawnp returns its error code rather than setting errno, hence spawnError.
    const int spawnError = ::posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read would never see end of file. Reading to the end
    // before waitpid also keeps a command with much output from blocking on a full pipe.
    if (capturingOutput) {
        ::close(pipeEnds[1]);
        char buffer[65536];
        // Skipped when the spawn failed. A read interrupted by a signal is retried; any other
        // error ends the output.
        while (spawnError == 0) {
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0)
                run.output.append(buffer, got);
            else if (got == 0 || errno != EINTR)
                break;
        }
        ::close(pipeEnds[0]);
    }
    // Thrown only after both pipe ends are closed.
    if (spawnError != 0)
        throw failure(QStringLiteral("cannot start %1: %2").arg(command.first(), qt_error_string(spawnError)));
    int status = 0;
    // Retried while a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    long long wall = 0;
    long long cpu = 0;
    // The measuring program writes one line of the form "wall cpu peak". Without it, for example
    // when that program could not open the file, the run counts as unmeasured.
    if (std::sscanf(figures.readAll().constData(), "%lld %lld %ld", &wall, &cpu, &run.peakKiB) != 3)
        throw failure(QStringLiteral("%1 was not measured").arg(command.first()));
    run.wallTime = nanoseconds(wall);
    run.cpuTime = nanoseconds(cpu);
    // The measuring program exits with the command's own status, or 128 plus the signal for a
    // killed command, so a failing command fails here; the message shows the raw waitpid status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw failure(QStringLiteral("%1 failed (status %2)").arg(command.join(QLatin1Char(' '))).arg(status));
    return run;
}

// Sorts a copy. With an odd count it returns the middle value, index 5 of 11; with an even count
// it returns the mean of the two middle ones, so runs of 1, 2, 3 and 4 ns give 2 ns after integer
// division.
nanoseconds median(std::vector<nanoseconds> durations)
{
    std::sort(durations.begin(), durations.end());
    const size_t middle = durations.size() / 2;
    return durations.size() % 2 ? durations[middle] : (durations[middle - 1] + durations[middle]) / 2;
}

// One child's report of a single in-process timed run, with that child's peak memory.
struct VelmoraRun {
    qsizetype items = 0;
    nanoseconds time {};
    long peakKiB = 0;
};

// Starts this same program again in its --case mode with one timed run. A `warmups` of 1 gives the
// in-process figure; 0 gives a single whole-process run.
QStringList velmoraCommand(const QString &caseName, const QString &input, int warmups)
{
    return { QCoreApplication::applicationFilePath(), QStringLiteral("--case"), caseName, QStringLiteral("--input"),
             input, QStringLiteral("--repeat"), QStringLiteral("1"), QStringLiteral("--warmups"),
             QString::number(warmups) };
}

// One timed run after a warm-up, in a child process of its own.
VelmoraRun runVelmora(const QString &caseName, const QString &input)
{
    const ProcessRun run = runProcess(velmoraCommand(caseName, input, 1), true);
    // runOneCase prints "items N" and then one duration per timed run, so with --repeat 1 there
    // are exactly two lines.
    const QList<QByteArray> lines = run.output.trimmed().split('\n');
    if (lines.size() != 2 || !lines.first().startsWith("items "))
        throw failure(QStringLiteral("%1 printed no result").arg(caseName));
    // mid(6) skips the "items " prefix.
    return { lines.first().mid(6).toLongLong(), nanoseconds(lines.last().toLongLong()), run.peakKiB };
}

// One table row: the Velmora case with its input, and the OpenSSH command it is compared with, if
// any.
struct Row {
    const char *title;
    QString caseName;
    QString input;
    QStringList peer; // none for an edit, which OpenSSH's tools do not do
    bool peerPrintsItems; // one line per item, which must match Velmora's count
};

// Medians, and the largest peak of any run.
struct WholeProcess {
    nanoseconds wall {};
    nanoseconds cpu {};
    long peakKiB = 0;
};

// Everything measured for one row; peer stays empty when the row has no peer command.
struct RowResult {
    qsizetype items = 0;
    nanoseconds velmora {}; // inside the process
    long peakKiB = 0;       // of the process that timed it
    WholeProcess velmoraOnce;
    std::optional<WholeProcess> peer;
};

// Wall and CPU medians are taken separately, so they may come from different runs.
WholeProcess summary(std::vector<ProcessRun> runs)
{
    std::vector<nanoseconds> walls;
    std::vector<nanoseconds> cpus;
    WholeProcess whole;
    for (const ProcessRun &run : runs) {
        walls.push_back(run.wallTime);
        cpus.push_back(run.cpuTime);
        whole.peakKiB = std::max(whole.peakKiB, run.peakKiB);
    }
    whole.wall = median(walls);
    whole.cpu = median(cpus);
    return whole;
}

// Velmora's and the peer's runs take turns, so that a change in the machine's load meets both.
RowResult measure(const Row &row, int repeat)
{
    // The peer runs once before the loop with its output captured; its newline count is the item
    // figure checked against Velmora's after the loop.
    const qsizetype peerItems = row.peer.isEmpty() ? 0 : runProcess(row.peer, true, true).output.count('\n'); // also its warm-up
    RowResult result;
    std::vector<nanoseconds> velmoraTimes;
    std::vector<ProcessRun> onceRuns;
    std::vector<ProcessRun> peerRuns;
    for (int i = 0; i < repeat; ++i) {
        const VelmoraRun velmora = runVelmora(row.caseName, row.input);
        // Every run of the case must report the same item count as the first one.
        if (i > 0 && velmora.items != result.items)
            throw failure(QStringLiteral("%1: runs found %2 and %3 items")
                              .arg(QLatin1String(row.title)).arg(result.items).arg(velmora.items));
        result.items = velmora.items;
        result.peakKiB = std::max(result.peakKiB, velmora.peakKiB);
        velmoraTimes.push_back(velmora.time);
        // The whole-process run does the job once without a warm-up, and its output is discarded.
        onceRuns.push_back(runProcess(velmoraCommand(row.caseName, row.input, 0), false));
        if (!row.peer.isEmpty())
            peerRuns.push_back(runProcess(row.peer, false, true));
    }
    // Only rows whose peer prints one line per item are compared; for example, ssh-keygen -l
    // listing 12 keys must match 12 complete pairs.
    if (row.peerPrintsItems && peerItems != result.items)
        throw failure(QStringLiteral("%1: Velmora found %2 items, the peer %3")
                          .arg(QLatin1String(row.title)).arg(result.items).arg(peerItems));
    result.velmora = median(velmoraTimes);
    result.velmoraOnce = summary(onceRuns);
    if (!peerRuns.empty())
        result.peer = summary(peerRuns);
    return result;
}

double milliseconds(nanoseconds time) { return double(time.count()) / 1e6; }
double mebibytes(long kibibytes) { return double(kibibytes) / 1024.0; }

// "—" where there is no peer to compare with.
QByteArray cell(std::optional<double> value, const char *format)
{
    if (!value)
        return QByteArrayLiteral("—");
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

// Builds rows only for the workspaces given on the command line; a missing option leaves its cases
// out, and with none of them only the headings are printed.
int runBenchmarks(const QCommandLineParser &options, int repeat)
{
    const QString keys = options.value(QStringLiteral("keys"));
    const QString config = options.value(QStringLiteral("config"));
    const QString knownHosts = options.value(QStringLiteral("known-hosts"));
    const QString largeKnownHosts = options.value(QStringLiteral("large-known-hosts"));
    // ssh-keygen -l -f prints one fingerprint line per key in the file named after it.
    const QStringList keygenList { QStringLiteral("ssh-keygen"), QStringLiteral("-l"), QStringLiteral("-f") };
    // ssh -G prints the configuration it resolves for the alias from that config file; this prints
    // no line per Host block, so these rows never compare counts.
    const QStringList sshConfig { QStringLiteral("ssh"), QStringLiteral("-G"), QStringLiteral("-F"),
                                  QDir(config).filePath(QStringLiteral("config")),
                                  options.value(QStringLiteral("config-alias")) };
    std::vector<Row> rows;
    if (!keys.isEmpty())
        rows.push_back({ "key scan", QStringLiteral("keys"), keys,
                         keygenList + QStringList { options.value(QStringLiteral("public-keys")) }, true });
    if (!config.isEmpty()) {
        rows.push_back({ "config parse + entries", QStringLiteral("config-parse"), config, sshConfig, false });
        rows.push_back({ "config re-indented render", QStringLiteral("config-render"), config, sshConfig, false });
        rows.push_back({ "config edit + reload", QStringLiteral("config-edit"), config, {}, false });
    }
    if (!knownHosts.isEmpty()) {
        rows.push_back({ "known_hosts load", QStringLiteral("known-hosts"), knownHosts,
                         keygenList + QStringList { QDir(knownHosts).filePath(QStringLiteral("known_hosts")) }, true });
        rows.push_back({ "known_hosts sort by host", QStringLiteral("known-hosts-sort"), knownHosts, {}, false });
        rows.push_back({ "known_hosts delete + reload", QStringLiteral("known-hosts-delete"), knownHosts, {}, false });
    }
    // ssh-keygen takes minutes over this file: Velmora's figures stand alone.
    if (!largeKnownHosts.isEmpty())
        rows.push_back({ "known_hosts load, large", QStringLiteral("known-hosts"), largeKnownHosts, {}, false });

    std::vector<RowResult> results;
    std::printf("%-28s %8s %12s %12s %7s %12s\n", "case", "items", "Velmora", "peer", "ratio", "Velmora peak");
    for (const Row &row : rows) {
        // results keeps row order, so the second table can pair results[i] with rows[i].
        const RowResult &result = results.emplace_back(measure(row, repeat));
        const auto peerWall = result.peer ? std::optional(milliseconds(result.peer->wall)) : std::nullopt;
        // Sets Velmora's in-process median against the peer's whole-process wall median: 3 ms
        // against 6 ms prints 0.50.
        const auto ratio = result.peer ? std::optional(double(result.velmora.count()) / double(result.peer->wall.count()))
                                       : std::nullopt;
        std::printf("%-28s %8lld %9.2f ms %12s %7s %8.1f MiB\n", row.title, static_cast<long long>(result.items),
                    milliseconds(result.velmora), cell(peerWall, "%9.2f ms").constData(),
                    cell(ratio, "%.2f").constData(), mebibytes(result.peakKiB));
        // Flushed after each row, so each line shows as soon as its case has finished.
        std::fflush(stdout);
    }

    std::printf("\nWhole processes doing the job once, timed from outside:\n");
    std::printf("%-28s %10s %10s %6s %10s %10s %6s %10s %10s %6s\n", "case", "wall", "peer", "ratio", "CPU", "peer",
                "ratio", "peak", "peer", "ratio");
    for (size_t i = 0; i < rows.size(); ++i) {
        const WholeProcess &velmora = results[i].velmoraOnce;
        const std::optional<WholeProcess> &peer = results[i].peer;
        // Gives nothing when the row has no peer, so cell prints a dash in that column.
        const auto of = [&](auto figure) { return peer ? std::optional(figure(*peer)) : std::nullopt; };
        std::printf("%-28s %7.1f ms %10s %6s %7.1f ms %10s %6s %6.1f MiB %10s %6s\n", rows[i].title,
                    milliseconds(velmora.wall), cell(of([](auto &p) { return milliseconds(p.wall); }), "%7.1f ms").constData(),
                    cell(of([&](auto &p) { return double(velmora.wall.count()) / double(p.wall.count()); }), "%.2f").constData(),
                    milliseconds(velmora.cpu), cell(of([](auto &p) { return milliseconds(p.cpu); }), "%7.1f ms").constData(),
                    cell(of([&](auto &p) { return double(velmora.cpu.count()) / double(p.cpu.count()); }), "%.2f").constData(),
                    mebibytes(velmora.peakKiB), cell(of([](auto &p) { return mebibytes(p.peakKiB); }), "%6.1f MiB").constData(),
                    cell(of([&](auto &p) { return double(velmora.peakKiB) / double(p.peakKiB); }), "%.2f").constData());
    }

    std::printf("\nMedians of %d runs; peaks are the largest of them. Each in-process figure comes from a process of "
                "its own after a warm-up run. Peers:\n",
                repeat);
    // Rows without a peer are left out of this list.
    for (const Row &row : rows) {
        if (!row.peer.isEmpty())
            std::printf("  %-28s %s\n", row.title, qPrintable(row.peer.join(QLatin1Char(' '))));
    }
    return 0;
}

// The child mode: prints the count and then each duration in nanoseconds, which are the lines
// runVelmora reads back.
int runOneCase(const QCommandLineParser &options, int repeat, int warmups)
{
    const CaseRuns runs =
        runCase(options.value(QStringLiteral("case")), options.value(QStringLiteral("input")), repeat, warmups);
    std::printf("items %lld\n", static_cast<long long>(runs.items));
    for (const nanoseconds duration : runs.durations)
        std::printf("%lld\n", static_cast<long long>(duration.count()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Times Velmora's file engine against OpenSSH's tools."));
    options.addHelpOption();
    options.addOptions({
        { QStringLiteral("keys"), QStringLiteral("Workspace of key pairs to scan."), QStringLiteral("folder") },
        { QStringLiteral("public-keys"), QStringLiteral("The same public keys in one file."), QStringLiteral("file") },
        { QStringLiteral("config"), QStringLiteral("Workspace whose config is parsed and rendered."),
          QStringLiteral("folder") },
        { QStringLiteral("config-alias"), QStringLiteral("The alias ssh -G resolves."), QStringLiteral("alias") },
        { QStringLiteral("known-hosts"), QStringLiteral("Workspace whose known_hosts is loaded and edited."),
          QStringLiteral("folder") },
        { QStringLiteral("large-known-hosts"), QStringLiteral("Workspace with a known_hosts near the size limit."),
          QStringLiteral("folder") },
        { QStringLiteral("repeat"), QStringLiteral("Timed runs per case (default 11)."), QStringLiteral("count"),
          QStringLiteral("11") },
        { QStringLiteral("warmups"), QStringLiteral("Internal: untimed runs before the timed ones (default 1)."),
          QStringLiteral("count"), QStringLiteral("1") },
        { QStringLiteral("case"), QStringLiteral("Internal: run one Velmora case."), QStringLiteral("name") },
        { QStringLiteral("input"), QStringLiteral("Internal: the case's input."), QStringLiteral("path") },
    });
    options.process(application);
    bool valid = false;
    // A non-number, or a count below 1, is rejected before any case runs.
    const int repeat = options.value(QStringLiteral("repeat")).toInt(&valid);
    bool validWarmups = false;
    const int warmups = options.value(QStringLiteral("warmups")).toInt(&validWarmups);
    try {
        if (!valid || repeat < 1)
            throw failure(QStringLiteral("--repeat needs a positive count"));
        if (!validWarmups || warmups < 0)
            throw failure(QStringLiteral("--warmups needs a count"));
        // --case runs one case in this process. Without it, the program runs the whole comparison,
        // starting itself again for each Velmora run.
        return options.isSet(QStringLiteral("case")) ? runOneCase(options, repeat, warmups)
                                                     : runBenchmarks(options, repeat);
    } catch (const std::exception &error) {
        // Any failure here, whether in the options, a case or a child process, ends with one
        // message and status 1; when this process is a child, that status also makes the parent's
        // runProcess throw.
        std::fprintf(stderr, "velmora_bench: %s\n", error.what());
        return 1;
    }
}
