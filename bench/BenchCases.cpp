#include "BenchCases.h"

#include "AwaitTask.h"
#include "common/AppError.h"
#include "common/FileSystem.h"
#include "config/PreferenceValues.h"
#include "config/SSHConfigDocument.h"
#include "keys/SSHKeyStore.h"
#include "known_hosts/SSHKnownHostsStorage.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace velmora::bench {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

// The clock stops before the result is destroyed: the product keeps what it loads until the next
// load. Each run's size is checked against the warm-up's, which also keeps the work from being
// optimised away.
template<typename Operation, typename Size>
CaseRuns timed(int repeat, Operation operation, Size sizeOf)
{
    CaseRuns runs;
    runs.items = sizeOf(operation());
    for (int i = 0; i < repeat; ++i) {
        const Clock::time_point start = Clock::now();
        const auto result = operation();
        runs.durations.push_back(Clock::now() - start);
        if (const qsizetype items = sizeOf(result); items != runs.items)
            throw failure(QStringLiteral("runs gave %1 and %2 items").arg(runs.items).arg(items));
    }
    return runs;
}

// Checked before any timing, so that a wrong folder is not timed as a failing load.
void requireWorkspaceFile(const QString &directory, const QString &name)
{
    if (!QFileInfo(QDir(directory).filePath(name)).isFile())
        throw failure(QStringLiteral("%1 has no %2").arg(directory, name));
}

CaseRuns keyScan(const QString &directory, int repeat)
{
    const SSHKeyStore store(std::make_shared<FileSystem>(), QStringLiteral("/usr/bin/ssh-keygen"));
    return timed(
        repeat, [&] { return store.loadKeys(directory); },
        [](const SSHKeyInventory &inventory) { return inventory.completePairs.size(); });
}

CaseRuns configParse(const QString &directory, int repeat)
{
    requireWorkspaceFile(directory, QStringLiteral("config"));
    const FileSystem files;
    struct Loaded {
        SSHConfigDocument document;
        QList<SSHConfigEntry> entries;
    };
    return timed(
        repeat,
        [&] {
            Loaded loaded { SSHConfigDocument::load(files, directory), {} };
            loaded.entries = loaded.document.entries();
            return loaded;
        },
        [](const Loaded &loaded) { return loaded.entries.size(); });
}

CaseRuns configRender(const QString &directory, int repeat)
{
    requireWorkspaceFile(directory, QStringLiteral("config"));
    const SSHConfigDocument document = SSHConfigDocument::load(FileSystem(), directory);
    const QString indent = value(SSHConfigHostPropertyIndentation::fourSpaces);
    const qsizetype blocks = document.entries().size();
    return timed(
        repeat, [&] { return document.snapshot.renderedContents(true, indent); },
        [&](const QString &rendered) { return rendered.isEmpty() ? 0 : blocks; });
}

CaseRuns knownHostsLoad(const QString &directory, int repeat)
{
    requireWorkspaceFile(directory, QStringLiteral("known_hosts"));
    SSHKnownHostsStorage storage;
    return timed(
        repeat, [&] { return test::awaitTask(storage.loadEntries(directory)); },
        [](const QList<SSHKnownHostEntry> &entries) { return entries.size(); });
}

} // namespace

CaseRuns runCase(const QString &name, const QString &input, int repeat)
{
    try {
        if (name == QLatin1String("keys"))
            return keyScan(input, repeat);
        if (name == QLatin1String("config-parse"))
            return configParse(input, repeat);
        if (name == QLatin1String("config-render"))
            return configRender(input, repeat);
        if (name == QLatin1String("known-hosts"))
            return knownHostsLoad(input, repeat);
    } catch (const AppError &error) {
        throw failure(error.description());
    }
    throw failure(QStringLiteral("unknown case %1").arg(name));
}

} // namespace velmora::bench
