/*
 * Implements runCase, which maps a case name to one function that times a single product operation
 * on a workspace folder. Each case function checks its input and prepares everything beyond the
 * operation first. It then hands the operation and a size function to timed, which runs untimed
 * warm-ups, times each repeat and checks that every run yields the same item count. The two cases
 * that write files work in a WorkspaceCopy and reload the entries after each write, so each run
 * acts on the file as the previous run left it. An AppError thrown inside a case leaves runCase as
 * std::runtime_error.
 */
#include "BenchCases.h"

#include "AwaitTask.h"
#include "common/AppError.h"
#include "common/FileSystem.h"
#include "config/PreferenceValues.h"
#include "config/SSHConfigDocument.h"
#include "config/SSHConfigStorage.h"
#include "keys/SSHKeyStore.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <stdexcept>

namespace velmora::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Turns a QString message into the std::runtime_error that runCase's callers catch; it is returned
// rather than thrown, so each site reads `throw failure(...)`.
std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

// The clock stops before the result is destroyed: the product keeps what it loads until the next
// load. Each run's size is checked against the warm-up's, which also keeps the work from being
// optimised away.
template<typename Operation, typename Size>
CaseRuns timed(int repeat, int warmups, Operation operation, Size sizeOf)
{
    CaseRuns runs;
    // -1 means no count yet: with zero warm-ups, the first timed run sets it instead.
    runs.items = -1;
    // Warm-ups are not timed, and each one overwrites the count, so the last warm-up's size is the
    // reference.
    for (int i = 0; i < warmups; ++i)
        runs.items = sizeOf(operation());
    for (int i = 0; i < repeat; ++i) {
        const Clock::time_point start = Clock::now();
        const auto result = operation();
        // Only the operation's call lies inside the span; sizeOf runs after the clock has been
        // read.
        runs.durations.push_back(Clock::now() - start);
        if (runs.items < 0)
            runs.items = sizeOf(result);
        // For example, a warm-up giving 40 items and a run giving 39 throws "runs gave 40 and 39
        // items".
        if (const qsizetype items = sizeOf(result); runs.items >= 0 && items != runs.items)
            throw failure(QStringLiteral("runs gave %1 and %2 items").arg(runs.items).arg(items));
    }
    return runs;
}

// Checked before any timing, so that a wrong folder is not timed as a failing load.
void requireWorkspaceFile(const QString &directory, const QString &name)
{
    // A directory of that name, or no entry at all, fails isFile just as a missing file does.
    if (!QFileInfo(QDir(directory).filePath(name)).isFile())
        throw failure(QStringLiteral("%1 has no %2").arg(directory, name));
}

// The item count is the number of complete key pairs in the inventory that each scan returns.
CaseRuns keyScan(const QString &directory, int repeat, int warmups)
{
    // Built once, outside the timing, and reused by every run.
    const SSHKeyStore store(std::make_shared<FileSystem>(), QStringLiteral("/usr/bin/ssh-keygen"));
    return timed(
        repeat, warmups, [&] { return store.loadKeys(directory); },
        [](const SSHKeyInventory &inventory) { return inventory.completePairs.size(); });
}

CaseRuns configParse(const QString &directory, int repeat, int warmups)
{
    requireWorkspaceFile(directory, QStringLiteral("config"));
    const FileSystem files;
    // The document and its entries are returned together, so both are destroyed only after the
    // clock has stopped.
    struct Loaded {
        SSHConfigDocument document;
        QList<SSHConfigEntry> entries;
    };
    return timed(
        repeat, warmups,
        [&] {
            // Each run reads and parses the file anew, so the whole load lies inside the timed
            // span.
            Loaded loaded { SSHConfigDocument::load(files, directory), {} };
            loaded.entries = loaded.document.entries();
            return loaded;
        },
        [](const Loaded &loaded) { return loaded.entries.size(); });
}

CaseRuns configRender(const QString &directory, int repeat, int warmups)
{
    requireWorkspaceFile(directory, QStringLiteral("config"));
    // Loaded once; only the rendering is timed.
    const SSHConfigDocument document = SSHConfigDocument::load(FileSystem(), directory);
    // The text of the four-space indentation choice, given to every render.
    const QString indent = value(SSHConfigHostPropertyIndentation::fourSpaces);
    // A render yields only text, so the count comes from this one parse: 25 blocks report 25 per
    // run, or 0 if a render comes out empty.
    const qsizetype blocks = document.entries().size();
    return timed(
        repeat, warmups, [&] { return document.snapshot.renderedContents(true, indent); },
        [&](const QString &rendered) { return rendered.isEmpty() ? 0 : blocks; });
}

// One keystroke in the Config tab's search: every Host block tried against the prepared query, as
// the model filters its list.
CaseRuns configFilter(const QString &directory, int repeat, int warmups)
{
    requireWorkspaceFile(directory, QStringLiteral("config"));
    const QList<SSHConfigEntry> entries = SSHConfigDocument::load(FileSystem(), directory).entries();
    return timed(
        repeat, warmups,
        [&] {
            // Built inside the span, once per keystroke; the fixed text makes every run test the
            // same query.
            const text::FuzzyQuery query(QStringLiteral("hst12"));
            QList<SSHConfigEntry> shown;
            for (const SSHConfigEntry &entry : entries) {
                if (SSHConfigEntry::fuzzyMatches(query, entry))
                    shown.append(entry);
            }
            return shown;
        },
        [](const QList<SSHConfigEntry> &shown) { return shown.size(); });
}

CaseRuns knownHostsLoad(const QString &directory, int repeat, int warmups)
{
    requireWorkspaceFile(directory, QStringLiteral("known_hosts"));
    // loadEntries returns a task, and awaitTask waits for it to end, so the span covers the whole
    // asynchronous load.
    SSHKnownHostsStorage storage;
    return timed(
        repeat, warmups, [&] { return test::awaitTask(storage.loadEntries(directory)); },
        [](const QList<SSHKnownHostEntry> &entries) { return entries.size(); });
}

// The Known Hosts list re-sorted by host, as when the user picks that order.
CaseRuns knownHostsSort(const QString &directory, int repeat, int warmups)
{
    requireWorkspaceFile(directory, QStringLiteral("known_hosts"));
    SSHKnownHostsStorage storage;
    // Loaded once; every run sorts this same list.
    const QList<SSHKnownHostEntry> entries = test::awaitTask(storage.loadEntries(directory));
    // sortedBy returns a new list, so the input keeps its loaded order for every run.
    return timed(
        repeat, warmups, [&] { return sortedBy(entries, SSHKnownHostSortOrder::hostAscending); },
        [](const QList<SSHKnownHostEntry> &sorted) { return sorted.size(); });
}

// A copy of the workspace file, so that an edit never changes the input.
class WorkspaceCopy {
public:
    // Throws before any timing if the folder lacks the file, the temporary folder could not be
    // made, or the copy fails.
    WorkspaceCopy(const QString &directory, const QString &name)
    {
        requireWorkspaceFile(directory, name);
        if (!folder_.isValid() || !QFile::copy(QDir(directory).filePath(name), folder_.filePath(name)))
            throw failure(QStringLiteral("cannot copy %1 of %2").arg(name, directory));
    }
    [[nodiscard]] QString path() const { return folder_.path(); }

private:
    // Deleted with its contents when the WorkspaceCopy is destroyed, which happens when the case
    // function returns.
    QTemporaryDir folder_;
};

// The Host editor's request for the entry's block with its Port changed, every other line kept.
SSHConfigHostSaveRequest withPortChanged(const SSHConfigEntry &entry)
{
    // The host is passed as the request's own field. The entry's first field is left out of the
    // properties, and every later field is copied with a fresh id.
    SSHConfigHostSaveRequest request { entry.host(), {} };
    for (const SSHConfigField &field : entry.fields().mid(1)) {
        const bool isPort = field.normalizedName == QLatin1String("port");
        // The Port alternates, so every edit changes the file: 2222 becomes 2223, and any other
        // value becomes 2222, for example 22, or text that toInt reads as 0.
        const QString value = isPort ? QString::number(field.value.toInt() == 2222 ? 2223 : 2222) : field.value;
        request.properties.append({ QUuid::createUuid(), field.name, value });
    }
    return request;
}

CaseRuns configEdit(const QString &directory, int repeat, int warmups)
{
    // Every edit goes to the copy's path, never to `directory`.
    const WorkspaceCopy workspace(directory, QStringLiteral("config"));
    SSHConfigStorage storage;
    QList<SSHConfigEntry> entries = test::awaitTask(storage.loadEntries(workspace.path()));
    if (entries.isEmpty())
        throw failure(QStringLiteral("%1 has no Host block").arg(directory));
    // Every run edits the same position, for example index 3 of 7 blocks.
    const qsizetype middle = entries.size() / 2;
    return timed(
        repeat, warmups,
        [&] {
            // Taken from the list the previous run reloaded, so the update names the entry as it
            // now stands in the file.
            const SSHConfigEntry &entry = entries.at(middle);
            test::awaitTask(storage.apply(SSHConfigMutation::Update { entry, withPortChanged(entry) }, workspace.path(),
                                          SSHConfigHostPropertyIndentation::twoSpaces, 0));
            // Reloaded inside the span, as the model does after saving. The count must not change
            // between runs, so timed throws if an edit added or dropped a block.
            entries = test::awaitTask(storage.loadEntries(workspace.path()));
            return entries.size();
        },
        [](qsizetype blocks) { return blocks; });
}

CaseRuns knownHostsDelete(const QString &directory, int repeat, int warmups)
{
    const WorkspaceCopy workspace(directory, QStringLiteral("known_hosts"));
    SSHKnownHostsStorage storage;
    // The copy's entries, loaded before timing; each run reloads them after its delete.
    QList<SSHKnownHostEntry> entries = test::awaitTask(storage.loadEntries(workspace.path()));
    if (entries.isEmpty())
        throw failure(QStringLiteral("%1 has no known_hosts entry").arg(directory));
    // Each run deletes one line, so every run reports the file's first count.
    const qsizetype count = entries.size();
    return timed(
        repeat, warmups,
        [&] {
            const qsizetype before = entries.size();
            // Deletes from the middle of the current list: with 10 entries, the first run removes
            // index 5, and the next removes index 4 of the remaining 9.
            test::awaitTask(storage.deleteEntry(entries.at(before / 2), workspace.path(), 0));
            entries = test::awaitTask(storage.loadEntries(workspace.path()));
            // A delete that removed no entry, or more than one, fails the case.
            if (entries.size() != before - 1)
                throw failure(QStringLiteral("deleting left %1 of %2 entries").arg(entries.size()).arg(before));
            return count;
        },
        [](qsizetype items) { return items; });
}

} // namespace

// Names must match exactly; any other name, an empty one included, reaches the final throw.
CaseRuns runCase(const QString &name, const QString &input, int repeat, int warmups)
{
    try {
        if (name == QLatin1String("keys"))
            return keyScan(input, repeat, warmups);
        if (name == QLatin1String("config-parse"))
            return configParse(input, repeat, warmups);
        if (name == QLatin1String("config-render"))
            return configRender(input, repeat, warmups);
        if (name == QLatin1String("config-filter"))
            return configFilter(input, repeat, warmups);
        if (name == QLatin1String("known-hosts"))
            return knownHostsLoad(input, repeat, warmups);
        if (name == QLatin1String("known-hosts-sort"))
            return knownHostsSort(input, repeat, warmups);
        if (name == QLatin1String("config-edit"))
            return configEdit(input, repeat, warmups);
        if (name == QLatin1String("known-hosts-delete"))
            return knownHostsDelete(input, repeat, warmups);
    } catch (const AppError &error) {
        // Keeps the product's description as the message of the std::runtime_error that callers
        // catch.
        throw failure(error.description());
    }
    throw failure(QStringLiteral("unknown case %1").arg(name));
}

} // namespace velmora::bench
