#include "SSHKnownHostsStorage.h"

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
#include "keys/KeyFileRecognition.h"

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

// As the reader numbers them: CR LF, then a lone CR, count as LF.
QStringList normalizedLines(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
}

QString displayKeyType(const QString &keyType)
{
    if (keyType == QLatin1String("ssh-ed25519"))
        return QStringLiteral("ED25519");
    if (keyType == QLatin1String("ssh-rsa") || keyType == QLatin1String("rsa-sha2-256")
        || keyType == QLatin1String("rsa-sha2-512"))
        return QStringLiteral("RSA");
    if (keyType.startsWith(QLatin1String("ecdsa-")))
        return QStringLiteral("ECDSA");
    if (keyType.startsWith(QLatin1String("sk-ssh-ed25519")))
        return QStringLiteral("SK-ED25519");
    if (keyType.startsWith(QLatin1String("sk-ecdsa")))
        return QStringLiteral("SK-ECDSA");
    return keyType;
}

std::optional<SSHKnownHostEntry> entryFromLine(const QString &line, qint64 lineNumber)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const QStringList fields = text::splitAtWhitespace(trimmed);
    qsizetype first = 0;
    std::optional<QString> marker;
    if (fields.first().startsWith(QLatin1Char('@'))) {
        marker = fields.first();
        first = 1;
    }
    if (fields.size() - first < 3)
        return std::nullopt;
    const QString &keyBase64 = fields.at(first + 2);
    const std::optional<QByteArray> key = decodeBase64Strict(keyBase64);
    if (!key)
        return std::nullopt;

    SSHKnownHostEntry entry;
    entry.lineNumber = lineNumber;
    entry.marker = marker;
    entry.hosts = fields.at(first);
    entry.keyType = fields.at(first + 1);
    entry.displayKeyType = displayKeyType(entry.keyType);
    entry.publicKeyBase64 = keyBase64;
    entry.fingerprint = keyfiles::fingerprint(*key);
    if (fields.size() > first + 3)
        entry.comment = fields.mid(first + 3).join(QLatin1Char(' '));
    entry.rawLine = line;
    entry.id = QString::number(lineNumber) + QLatin1Char(':') + entry.fingerprint + QLatin1Char(':') + entry.hosts;
    return entry;
}

bool isValidScanHost(const QString &host)
{
    return !host.isEmpty() && !text::containsWhitespaceOrNewline(host) && hosts::isSafeToolArgument(host);
}

// ssh-keyscan's output lines that are keys, trimmed, in output order.
QStringList keyLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : text::nonEmptyLines(output)) {
        const QString trimmed = text::trimmedWhitespaceAndNewlines(line);
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            lines.append(trimmed);
    }
    return lines;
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
        return parse(TextFile::readUtf8(*files, path));
    });
}

QCoro::Task<void> SSHKnownHostsStorage::deleteEntry(SSHKnownHostEntry entry, QString directoryPath, int backupLimit)
{
    return runInBackground([files = files_, entry, directoryPath, backupLimit] {
        const std::lock_guard lock(knownHostsChangeLock());
        const QString path = SSHWorkspacePath::knownHostsFilePath(directoryPath);
        if (!files->exists(path))
            throw SSHKnownHostsError::fileMissing();
        const QString text = TextFile::readUtf8(*files, path);
        const QString lineEnding = text::preferredLineEnding(text);
        QStringList lines = normalizedLines(text);

        // Lines added or removed above it since it was read move the entry; its text finds it.
        qsizetype index = entry.lineNumber - 1;
        if (index < 0 || index >= lines.size() || lines.at(index) != entry.rawLine)
            index = lines.indexOf(entry.rawLine);
        if (index < 0)
            throw SSHKnownHostsError::entryNotFound();
        lines.removeAt(index);

        NumberedBackups::createBackupIfNeeded(*files, path, backupLimit);
        files->writeFileAtomically(path, lines.join(lineEnding).toUtf8());
    });
}

QCoro::Task<int> SSHKnownHostsStorage::scanAndAddHost(QString host, int port, QString directoryPath, int backupLimit)
{
    return runInBackground([files = files_, keyscanPath = keyscanPath_, limits = keyscanLimits_, host, port,
                            directoryPath, backupLimit] {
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
        const QStringList scanned = keyLines(decodeUtf8OrEmpty(run->output));
        if (scanned.isEmpty()) {
            throw SSHKnownHostsError::keyscanFailed(decodeUtf8TrimmedOrEmpty(run->errorOutput));
        }

        const std::lock_guard lock(knownHostsChangeLock());
        const QString path = SSHWorkspacePath::knownHostsFilePath(directoryPath);
        const QString text = files->exists(path) ? TextFile::readUtf8(*files, path) : QString();
        QSet<QString> present;
        for (const QString &line : text::nonEmptyLines(text))
            present.insert(text::trimmedWhitespaceAndNewlines(line));
        QStringList added;
        for (const QString &line : scanned) {
            if (!present.contains(line))
                added.append(line);
        }
        if (added.isEmpty())
            return 0;

        NumberedBackups::createBackupIfNeeded(*files, path, backupLimit);
        const QString lineEnding = text::preferredLineEnding(text);
        const QString updated = withLineEndingBeforeAppending(text, lineEnding) + added.join(lineEnding) + lineEnding;
        files->writeFileAtomically(path, updated.toUtf8());
        return static_cast<int>(added.size());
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
    QList<SSHKnownHostEntry> entries;
    qint64 lineNumber = 0;
    for (const QString &line : normalizedLines(contents)) {
        ++lineNumber;
        if (std::optional<SSHKnownHostEntry> entry = entryFromLine(line, lineNumber))
            entries.append(std::move(*entry));
    }
    return entries;
}

} // namespace velmora
