#include "SSHKnownHostsStorage.h"

#include "SSHKnownHostsParser.h"

#include "common/CapturedRun.h"
#include "common/ChildProcess.h"
#include "common/FileSystem.h"
#include "common/HostRules.h"
#include "common/NumberedBackups.h"
#include "common/SerialExecutor.h"
#include "common/StrictDecoding.h"
#include "common/TextFile.h"
#include "common/TextRules.h"
#include "config/SSHWorkspacePath.h"

#include <QSet>

#include <mutex>

namespace velmora {

namespace {

// Held for each read-modify-write of a known_hosts file, so that a delete and a scan that end
// at the same time both keep their change. One lock for every file: these steps take
// milliseconds, and only the process runs outside it.
std::mutex &knownHostsChangeLock()
{
    static std::mutex lock;
    return lock;
}

// Lines end at LF, CR LF or a lone CR, as the reader counts them. `next` is where the following
// line starts; it equals `end` for the last line, which has no ending.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

LineSpan lineAt(QByteArrayView bytes, qsizetype start)
{
    qsizetype end = start;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    qsizetype next = end;
    if (end < bytes.size())
        next = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    return { start, end, next };
}

bool endsEveryLineWith(QByteArrayView bytes, QByteArrayView ending)
{
    if (ending == "\n")
        return !bytes.contains('\r');
    if (ending == "\r")
        return !bytes.contains('\n');
    const qsizetype pairs = bytes.count("\r\n");
    return bytes.count('\r') == pairs && bytes.count('\n') == pairs;
}

// The file without the entry's line: the line at its number when it still reads the same, else
// the first line that does (lines added or removed above it since it was read moved it). The
// lines come back joined with the file's preferred ending, as they were in a file that used
// only that one; there only the line's own bytes are taken out.
QByteArray withoutEntryLine(QByteArray bytes, const SSHKnownHostEntry &entry)
{
    const QByteArrayView text(bytes);
    const QByteArrayView rawLine = entry.rawLineUtf8();
    std::optional<LineSpan> chosen;
    std::optional<LineSpan> firstEqual;
    for (qint64 number = 1, start = 0;; ++number) {
        const LineSpan line = lineAt(text, start);
        const bool equal = text.sliced(line.start, line.end - line.start) == rawLine;
        if (equal && number == entry.lineNumber()) {
            chosen = line;
            break;
        }
        if (equal && !firstEqual)
            firstEqual = line;
        if ((firstEqual && number >= entry.lineNumber()) || line.next == line.end)
            break;
        start = line.next;
    }
    if (!chosen)
        chosen = firstEqual;
    if (!chosen)
        throw SSHKnownHostsError::entryNotFound();

    const QByteArrayView ending = text::preferredLineEndingOf(text);
    if (endsEveryLineWith(text, ending)) {
        // Taken out in place: the file's bytes are this function's own, so nothing is copied.
        QByteArray updated = std::move(bytes);
        if (chosen->next > chosen->end)
            return updated.remove(chosen->start, chosen->next - chosen->start);
        // The last line has no ending of its own: the one before it goes.
        const qsizetype from = std::max<qsizetype>(chosen->start - ending.size(), 0);
        return updated.remove(from, chosen->end - from);
    }
    QByteArray updated;
    updated.reserve(bytes.size());
    bool first = true;
    for (qsizetype start = 0;;) {
        const LineSpan line = lineAt(text, start);
        if (line.start != chosen->start) {
            if (!first)
                updated += ending;
            updated += text.sliced(line.start, line.end - line.start);
            first = false;
        }
        if (line.next == line.end)
            break;
        start = line.next;
    }
    return updated;
}

bool isValidScanHost(const QString &host)
{
    return !host.isEmpty() && !text::containsWhitespaceOrNewline(host) && hosts::isSafeToolArgument(host);
}

// The keys among ssh-keyscan's output lines, in output order. A line that is no known_hosts
// entry cannot be shown with a fingerprint, so it is not offered for trust.
QList<SSHScannedHostKey> scannedKeys(const QString &output)
{
    QStringList lines;
    for (const QString &line : text::nonEmptyLines(output)) {
        const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            lines.append(trimmed);
    }
    QList<SSHScannedHostKey> keys;
    for (const SSHKnownHostEntry &entry : SSHKnownHostsStorage::parse(lines.join(QLatin1Char('\n'))))
        keys.append({ entry.rawLine(), entry.displayKeyType(), entry.fingerprint() });
    return keys;
}

QString withLineEndingBeforeAppending(const QString &text, const QString &lineEnding)
{
    // "\r\n" is one character that is neither "\n" nor "\r", so it gets one more ending.
    const bool endsWithLoneBreak = (text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1String("\r\n")))
        || text.endsWith(QLatin1Char('\r'));
    return text.isEmpty() || endsWithLoneBreak ? text : text + lineEnding;
}

} // namespace

SSHKnownHostsStorage::SSHKnownHostsStorage()
    : SSHKnownHostsStorage(std::make_shared<FileSystem>(), defaultKeyscanPath)
{
}

SSHKnownHostsStorage::SSHKnownHostsStorage(std::shared_ptr<const FileSystem> fileSystem, QString keyscanPath,
                                           SSHKeyscanLimits keyscanLimits)
    : files_(std::move(fileSystem))
    , keyscanPath_(std::move(keyscanPath))
    , keyscanLimits_(keyscanLimits)
{
}

QCoro::Task<QList<SSHKnownHostEntry>> SSHKnownHostsStorage::loadEntries(QString directoryPath)
{
    return runInBackground([files = files_, directoryPath] {
        const QString path = SSHWorkspacePath::knownHostsFilePath(directoryPath);
        if (!files->exists(path))
            throw SSHKnownHostsError::fileMissing();
        std::optional<QList<SSHKnownHostEntry>> entries =
            SSHKnownHostsParser::parse(files->readWholeRegularFile(path, TextFile::defaultSizeLimit));
        if (!entries)
            throw TextEncodingError(path);
        return std::move(*entries);
    });
}

QCoro::Task<void> SSHKnownHostsStorage::deleteEntry(SSHKnownHostEntry entry, QString directoryPath, int backupLimit)
{
    return runInBackground([files = files_, entry, directoryPath, backupLimit] {
        const std::lock_guard lock(knownHostsChangeLock());
        const QString path = SSHWorkspacePath::knownHostsFilePath(directoryPath);
        if (!files->exists(path))
            throw SSHKnownHostsError::fileMissing();
        const QByteArray updated = withoutEntryLine(TextFile::readUtf8Bytes(*files, path), entry);
        NumberedBackups::createBackupIfNeeded(*files, path, backupLimit);
        files->writeFileAtomically(path, updated);
    });
}

QCoro::Task<QList<SSHScannedHostKey>> SSHKnownHostsStorage::scanHost(QString host, int port)
{
    return runInBackground([keyscanPath = keyscanPath_, limits = keyscanLimits_, host, port] {
        const QString target = text::trimmedWhitespaceAndNewlines(host);
        if (!isValidScanHost(target))
            throw SSHKnownHostsError::invalidHostToScan();
        if (port < 1 || port > 65535)
            throw SSHKnownHostsError::invalidPortToScan();

        QStringList arguments { QStringLiteral("-T"), QStringLiteral("5") };
        if (port != 22)
            arguments << QStringLiteral("-p") << QString::number(port);
        arguments << target;
        const std::optional<CapturedRun> run = runCapturingOutput(
            keyscanPath, arguments, ChildProcess::currentEnvironment(), limits.runLimit, limits.terminationGrace);
        if (!run) {
            const double seconds = std::chrono::duration<double>(limits.runLimit).count();
            throw SSHKnownHostsError::keyscanFailed(
                QStringLiteral("ssh-keyscan did not finish within %1 seconds.").arg(seconds));
        }
        // The exit status says little (one unreachable address of several fails it); the keys decide.
        QList<SSHScannedHostKey> keys = scannedKeys(decodeUtf8OrEmpty(run->output));
        if (keys.isEmpty())
            throw SSHKnownHostsError::keyscanFailed(decodeUtf8TrimmedOrEmpty(run->errorOutput));
        return keys;
    });
}

QCoro::Task<QList<SSHScannedHostKey>> SSHKnownHostsStorage::addHostKeys(QList<SSHScannedHostKey> keys,
                                                                        QString directoryPath, int backupLimit)
{
    return runInBackground([files = files_, keys, directoryPath, backupLimit] {
        const std::lock_guard lock(knownHostsChangeLock());
        const QString path = SSHWorkspacePath::knownHostsFilePath(directoryPath);
        const QString text = files->exists(path) ? TextFile::readUtf8(*files, path) : QString();
        QSet<QString> present;
        for (const QString &line : text::nonEmptyLines(text))
            present.insert(text::trimmedWhitespaceAndNewlines(line));
        QList<SSHScannedHostKey> added;
        QStringList lines;
        for (const SSHScannedHostKey &key : keys) {
            if (!present.contains(key.line)) {
                added.append(key);
                lines.append(key.line);
            }
        }
        if (added.isEmpty())
            return added;

        NumberedBackups::createBackupIfNeeded(*files, path, backupLimit);
        const QString lineEnding = text::preferredLineEnding(text);
        const QString updated = withLineEndingBeforeAppending(text, lineEnding) + lines.join(lineEnding) + lineEnding;
        files->writeFileAtomically(path, updated.toUtf8());
        return added;
    });
}

QCoro::Task<void> SSHKnownHostsStorage::createEmptyKnownHosts(QString directoryPath)
{
    return runInBackground([files = files_, directoryPath] {
        // Created exclusively: a file that exists, or appears meanwhile, is never emptied.
        (void)files->createFile(SSHWorkspacePath::knownHostsFilePath(directoryPath), 0644);
    });
}

QList<SSHKnownHostEntry> SSHKnownHostsStorage::parse(const QString &contents)
{
    // A QString's UTF-8 is always valid.
    return SSHKnownHostsParser::parse(contents.toUtf8()).value_or(QList<SSHKnownHostEntry>());
}

} // namespace velmora
