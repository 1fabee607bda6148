/*
 * Implements SSHKeyStore's changing operations (delete, comment rewrite, rename, duplicate) and
 * the name lookups, along with the name and comment normalisers they share. Rename and duplicate
 * both build a plan with fileMoves, which pairs each source file with a target beside it.
 * validateTargets then checks the whole plan before any file is touched. A move or copy that fails
 * midway is followed by undoing the earlier steps in reverse, and then the original exception is
 * rethrown. availableKeyName and existingKeyFileNames share keyFileNames and differ only in
 * whether hidden entries count.
 */
#include "SSHKeyStore.h"

#include "common/AppError.h"
#include "common/FileSystem.h"
#include "common/StrictDecoding.h"
#include "common/TextRules.h"
#include "keys/KeyFileRecognition.h"

#include <QSet>

namespace velmora {

namespace {

// Replaces the last path component: "/keys/id_rsa" with "work" gives "/keys/work". A path without
// a slash gives the name alone.
QString siblingPath(const QString &path, const QString &name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

// A pair's private key first, then its public key; any other item's one file.
QStringList filesOf(const SSHKeyItem &item)
{
    if (item.kind != SSHKeyKind::completePair)
        return { item.filePath };
    // A pair missing one optional path yields fewer entries, and a pair missing both yields an
    // empty list, which fileMoves turns into noKeyFilesToRename.
    QStringList paths;
    if (item.privateKeyPath)
        paths << *item.privateKeyPath;
    if (item.publicKeyPath)
        paths << *item.publicKeyPath;
    return paths;
}

} // namespace

QString SSHKeyStore::normalizedKeyName(const QString &name)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(name);
    if (trimmed.isEmpty())
        throw SSHKeyStoreError::emptyKeyName();
    // Refusing "/", "." and ".." keeps the result a single entry inside the item's folder once
    // siblingPath joins it. For example, " work " passes as "work".
    if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char(':')) || trimmed == QLatin1String(".")
        || trimmed == QLatin1String(".."))
        throw SSHKeyStoreError::invalidKeyName();
    return trimmed;
}

QString SSHKeyStore::normalizedGeneratedKeyName(const QString &name)
{
    QString normalized = normalizedKeyName(name);
    // ssh-keygen writes the public key next to it as "<name>.pub".
    if (normalized.endsWith(publicKeySuffix))
        throw SSHKeyStoreError::invalidKeyName();
    return normalized;
}

// CR LF is replaced before lone CRs and LFs, so "a\r\nb" becomes "a b" rather than "a  b" with two
// spaces.
QString SSHKeyStore::normalizedKeyComment(const QString &comment)
{
    // A key line has no room for a line break of any kind; a CR left in it would end the line
    // for some readers and hide the comment behind it in a terminal.
    QString joined = comment;
    joined.replace(QLatin1String("\r\n"), QLatin1String(" "));
    joined.replace(QLatin1Char('\r'), QLatin1Char(' '));
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text::trimmedWhitespaceAndNewlines(joined);
}

void SSHKeyStore::validateTargets(const FileMoves &moves, TargetRule rule) const
{
    const QStringList &sources = moves.sources;
    const QStringList &targets = moves.targets;
    // A set smaller than the list means two moves share one target, and the later move would
    // overwrite the earlier one, so the whole request is refused.
    if (QSet<QString>(targets.begin(), targets.end()).size() != targets.size())
        throw SSHKeyStoreError::invalidKeyName();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (!fileSystem_->exists(sources.at(i)))
            throw SSHKeyStoreError::keyFileMissing(sources.at(i));
        // Only rename allows a target equal to its source (renaming to the current name), and such
        // a file is later left in place. With mustBeFree the same case fails as
        // keyNameAlreadyExists.
        if (rule == TargetRule::mayBeItsSource && targets.at(i) == sources.at(i))
            continue;
        if (fileSystem_->exists(targets.at(i)))
            throw SSHKeyStoreError::keyNameAlreadyExists(fileName(targets.at(i)));
    }
}

SSHKeyStore::FileMoves SSHKeyStore::fileMoves(const SSHKeyItem &item, const QString &newName)
{
    const QString name = normalizedKeyName(newName);
    FileMoves moves;
    moves.sources = filesOf(item);
    if (moves.sources.isEmpty())
        throw SSHKeyStoreError::noKeyFilesToRename();
    // Only a lone public key keeps its suffix: renaming "/keys/id_rsa.pub" to "work" or to
    // "work.pub" both target "/keys/work.pub".
    const bool keepsPublicSuffix = item.kind == SSHKeyKind::publicKey && !name.endsWith(publicKeySuffix);
    moves.targetPrimaryPath = siblingPath(item.filePath, keepsPublicSuffix ? name + publicKeySuffix : name);
    // Targets follow filesOf's order, so targets.at(i) matches sources.at(i). For example,
    // "/keys/id_rsa" and "/keys/id_rsa.pub" renamed to "work" map to "/keys/work" and
    // "/keys/work.pub".
    if (item.kind == SSHKeyKind::completePair) {
        if (item.privateKeyPath)
            moves.targets << moves.targetPrimaryPath;
        if (item.publicKeyPath)
            moves.targets << moves.targetPrimaryPath + publicKeySuffix;
    } else {
        moves.targets << moves.targetPrimaryPath;
    }
    return moves;
}

void SSHKeyStore::deleteKey(const SSHKeyItem &item) const
{
    for (const QString &path : filesOf(item)) {
        // A file already gone is skipped. A removeItem failure propagates and leaves any later
        // file, such as a pair's public key, in place.
        if (fileSystem_->exists(path))
            fileSystem_->removeItem(path);
    }
}

void SSHKeyStore::updateComment(const SSHKeyItem &item, const QString &comment) const
{
    if (!item.publicKeyPath)
        throw SSHKeyStoreError::commentRequiresPublicKey();
    const QString &path = *item.publicKeyPath;
    std::optional<QString> contents;
    try {
        // One byte more than the limit is requested so an oversized file can be detected. When
        // more than maximumKeyFileSize bytes come back, contents stays empty and the file is
        // treated as invalid.
        const QByteArray bytes = fileSystem_->readRegularFile(path, keyfiles::maximumKeyFileSize + 1);
        if (bytes.size() <= keyfiles::maximumKeyFileSize)
            contents = decodeUtf8Strict(bytes);
    } catch (const FileSystemError &) {
    }
    if (!contents)
        throw SSHKeyStoreError::invalidPublicKey();
    const QStringList lines = text::nonEmptyLines(*contents);
    const QStringList pieces = lines.isEmpty() ? QStringList() : text::splitAtSpaces(lines.first());
    // Only the type and key from the first non-empty line are kept. "ssh-ed25519 AAAA old note"
    // with comment "new\nname" becomes "ssh-ed25519 AAAA new name", and an empty normalised
    // comment leaves just the type and key.
    if (pieces.size() < 2 || !keyfiles::isSupportedPublicKeyType(pieces.at(0)))
        throw SSHKeyStoreError::invalidPublicKey();

    QString line = pieces.at(0) + QLatin1Char(' ') + pieces.at(1);
    if (const QString normalized = normalizedKeyComment(comment); !normalized.isEmpty())
        line += QLatin1Char(' ') + normalized;
    line += QLatin1Char('\n');
    fileSystem_->writeFileAtomically(path, line.toUtf8());
}

SSHKeyRenameResult SSHKeyStore::rename(const SSHKeyItem &item, const QString &newName) const
{
    const FileMoves moves = fileMoves(item, newName);
    validateTargets(moves, TargetRule::mayBeItsSource);

    // renamedPaths is filled from the plan before anything moves, so it also lists files whose
    // path does not change.
    SSHKeyRenameResult result { moves.targetPrimaryPath, {} };
    for (qsizetype i = 0; i < moves.sources.size(); ++i)
        result.renamedPaths.insert(moves.sources.at(i), moves.targets.at(i));

    for (qsizetype i = 0; i < moves.sources.size(); ++i) {
        if (moves.sources.at(i) == moves.targets.at(i))
            continue;
        try {
            fileSystem_->moveItem(moves.sources.at(i), moves.targets.at(i));
        } catch (...) {
            // Put back what moved already; the failure itself is what the user needs to see.
            for (qsizetype j = i - 1; j >= 0; --j) {
                // Undoing walks the earlier steps in reverse and skips steps that never moved or
                // whose target has vanished. A failed move back is ignored.
                if (moves.sources.at(j) == moves.targets.at(j) || !fileSystem_->exists(moves.targets.at(j)))
                    continue;
                try {
                    fileSystem_->moveItem(moves.targets.at(j), moves.sources.at(j));
                } catch (const FileSystemError &) {
                }
            }
            throw;
        }
    }
    return result;
}

QString SSHKeyStore::duplicate(const SSHKeyItem &item, const QString &newName) const
{
    const FileMoves copies = fileMoves(item, newName);
    validateTargets(copies, TargetRule::mustBeFree);

    for (qsizetype i = 0; i < copies.sources.size(); ++i) {
        try {
            fileSystem_->copyItem(copies.sources.at(i), copies.targets.at(i));
        } catch (...) {
            // Copies made before the failure are removed in reverse order, ignoring removal
            // errors. The sources are never touched.
            for (qsizetype j = i - 1; j >= 0; --j) {
                if (!fileSystem_->exists(copies.targets.at(j)))
                    continue;
                try {
                    fileSystem_->removeItem(copies.targets.at(j));
                } catch (const FileSystemError &) {
                }
            }
            throw;
        }
    }
    return copies.targetPrimaryPath;
}

QString SSHKeyStore::availableKeyName(const QString &baseName, const QString &directoryPath) const
{
    // Generation's name rules apply, so a base ending in ".pub" is refused before the folder is
    // listed.
    const QString base = normalizedGeneratedKeyName(baseName);
    // Hidden files count too: generation refuses any name that exists, so offering one of them
    // would make every attempt fail.
    const QSet<QString> existing = keyFileNames(directoryPath, HiddenFiles::included);
    const auto isTaken = [&](const QString &name) {
        return existing.contains(name) || existing.contains(name + publicKeySuffix);
    };
    QString candidate = base;
    // With "id_ed25519" and "id_ed25519_1.pub" present, both the base name and "_1" count as
    // taken, so "id_ed25519_2" is returned.
    for (qint64 number = 1; isTaken(candidate); ++number)
        candidate = base + QLatin1Char('_') + QString::number(number);
    return candidate;
}

QSet<QString> SSHKeyStore::existingKeyFileNames(const QString &directoryPath) const
{
    return keyFileNames(directoryPath, HiddenFiles::excluded);
}

QSet<QString> SSHKeyStore::keyFileNames(const QString &directoryPath, HiddenFiles hiddenFiles) const
{
    QSet<QString> names;
    for (const FileSystem::Entry &entry : fileSystem_->contentsOfDirectory(expandedDirectoryPath(directoryPath))) {
        if (entry.isHidden && hiddenFiles == HiddenFiles::excluded)
            continue;
        // Anything but a folder takes the name, as generation's own existence check sees it.
        if (!entry.isDirectory && (entry.isRegularFile || fileSystem_->exists(entry.path)))
            names.insert(entry.name);
    }
    return names;
}

} // namespace velmora
