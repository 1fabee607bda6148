#include "BenchCases.h"

#include "common/AppError.h"
#include "common/FileManager.h"
#include "common/StrictDecoding.h"
#include "config/PreferenceValues.h"
#include "config/SSHConfigParser.h"
#include "keys/SSHKeyStore.h"

#include <QFile>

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

QString configText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const auto text = decodeUtf8Strict(file.readAll());
    if (!text)
        throw failure(QStringLiteral("%1 is not UTF-8 text").arg(path));
    return *text;
}

CaseRuns keyScan(const QString &directory, int repeat)
{
    const SSHKeyStore store(std::make_shared<FileManager>(), QStringLiteral("/usr/bin/ssh-keygen"));
    return timed(
        repeat, [&] { return store.loadKeys(directory); },
        [](const SSHKeyInventory &inventory) { return inventory.completePairs.size(); });
}

CaseRuns configParse(const QString &path, int repeat)
{
    struct Parsed {
        SSHConfigDocumentSnapshot document;
        QList<SSHConfigEntry> entries;
    };
    return timed(
        repeat,
        [&] {
            Parsed parsed { SSHConfigParser::parseDocument(configText(path), path), {} };
            parsed.entries = parsed.document.entries();
            return parsed;
        },
        [](const Parsed &parsed) { return parsed.entries.size(); });
}

CaseRuns configRender(const QString &path, int repeat)
{
    const SSHConfigDocumentSnapshot document = SSHConfigParser::parseDocument(configText(path), path);
    const QString indent = value(SSHConfigHostPropertyIndentation::fourSpaces);
    const qsizetype blocks = document.entries().size();
    return timed(
        repeat, [&] { return document.renderedContents(true, indent); },
        [&](const QString &rendered) { return rendered.isEmpty() ? 0 : blocks; });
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
    } catch (const AppError &error) {
        throw failure(error.description());
    }
    throw failure(QStringLiteral("unknown case %1").arg(name));
}

} // namespace velmora::bench
