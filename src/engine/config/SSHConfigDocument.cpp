#include "SSHConfigDocument.h"

#include "SSHConfigHostBlockChecker.h"
#include "SSHConfigLoadError.h"
#include "SSHConfigParser.h"
#include "SSHConfigWriter.h"
#include "SSHWorkspacePath.h"
#include "common/FileSystem.h"
#include "common/NumberedBackups.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "common/TextRules.h"

#include <array>

namespace velmora {

namespace {

constexpr QChar byteOrderMark(0xFEFF);

// An IdentityFile value as written: the path, its quote character if any, and what follows it.
struct IdentityFileValue {
    QString path;
    std::optional<QChar> quote;
    QString following;
};

std::optional<IdentityFileValue> identityFileValue(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.at(0);
    if (first == u'"' || first == u'\'') {
        const qsizetype closing = text.indexOf(first, 1);
        if (closing < 0)
            return std::nullopt;
        return IdentityFileValue { text.mid(1, closing - 1), first, text.mid(closing + 1) };
    }
    qsizetype end = 0;
    while (end < text.size() && !text::isWhitespaceOrNewline(text.at(end).unicode()) && text.at(end) != u'#')
        ++end;
    if (end == 0)
        return std::nullopt;
    return IdentityFileValue { text.left(end), std::nullopt, text.mid(end) };
}

// Lines as ssh counts them: one at each LF, and a last one that has none.
int sshLineCount(QByteArrayView text)
{
    const auto lineFeeds = std::count(text.begin(), text.end(), '\n');
    return int(lineFeeds) + (text.isEmpty() || text.endsWith('\n') ? 0 : 1);
}

bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

qsizetype skippingSpacesAndTabs(const QString &text, qsizetype from)
{
    while (from < text.size() && isSpaceOrTab(text.at(from)))
        ++from;
    return from;
}

// The new path as one ssh token: a renamed key may hold a space, "#" or a quote where the old
// path did not, and written bare that would end the value early.
QString writtenPath(const QString &path, std::optional<QChar> oldQuote)
{
    static constexpr std::array quotes { QChar(u'"'), QChar(u'\'') };
    if (oldQuote && !path.contains(*oldQuote))
        return *oldQuote + path + *oldQuote;
    const bool needsQuotes = std::any_of(path.begin(), path.end(), [](QChar c) {
        return text::isWhitespaceOrNewline(c.unicode()) || c == u'#' || c == u'"' || c == u'\'';
    });
    if (!oldQuote && !needsQuotes)
        return path;
    for (const QChar quote : quotes) {
        if (!path.contains(quote))
            return quote + path + quote;
    }
    return path;
}

QString updatedIdentityFileLine(const QString &line, const QMap<QString, QString> &replacements)
{
    static const QString keyword = QStringLiteral("IdentityFile");
    QString body = line;
    QString ending;
    if (body.endsWith(QLatin1Char('\r'))) {
        body.chop(1);
        ending = QStringLiteral("\r");
    }
    const qsizetype keywordStart = skippingSpacesAndTabs(body, 0);
    if (QStringView(body).mid(keywordStart, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
        return line;
    // As ssh reads it: white space, or one "=" with optional white space around it.
    const qsizetype separatorStart = keywordStart + keyword.size();
    qsizetype valueStart = skippingSpacesAndTabs(body, separatorStart);
    if (valueStart < body.size() && body.at(valueStart) == u'=')
        valueStart = skippingSpacesAndTabs(body, valueStart + 1);
    if (valueStart == separatorStart)
        return line;
    const std::optional<IdentityFileValue> value = identityFileValue(body.mid(valueStart));
    if (!value)
        return line;
    const auto replacement = replacements.constFind(value->path);
    if (replacement == replacements.constEnd())
        return line;
    return body.left(keywordStart) + keyword + body.mid(separatorStart, valueStart - separatorStart)
        + writtenPath(*replacement, value->quote) + value->following + ending;
}

// Split at LF only, as ssh reads lines; a CR before it stays with its line.
QString updatedIdentityFileContents(const QString &text, const QMap<QString, QString> &replacements)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = updatedIdentityFileLine(line, replacements);
    return lines.join(QLatin1Char('\n'));
}

// Each old path under home also matches its "~" form, pointing at the "~" form of the new one.
QMap<QString, QString> withTildeAliases(const QMap<QString, QString> &renamedPaths)
{
    const QString home = paths::homeDirectory();
    QMap<QString, QString> replacements = renamedPaths;
    for (auto it = renamedPaths.constBegin(); it != renamedPaths.constEnd(); ++it)
        replacements.insert(paths::abbreviatingHome(it.key(), home), paths::abbreviatingHome(it.value(), home));
    return replacements;
}

} // namespace

SSHConfigDocument SSHConfigDocument::load(const FileSystem &files, const QString &directoryPath)
{
    std::optional<SSHConfigDocument> document = loadIfPresent(files, directoryPath);
    if (!document)
        throw SSHConfigLoadError::fileMissing(SSHWorkspacePath::configDisplayPath(directoryPath));
    return std::move(*document);
}

std::optional<SSHConfigDocument> SSHConfigDocument::loadIfPresent(const FileSystem &files, const QString &directoryPath)
{
    const QString path = SSHWorkspacePath::configFilePath(directoryPath);
    if (!files.exists(path))
        return std::nullopt;
    QByteArray bytes = TextFile::readUtf8Bytes(files, path);
    QString lineEnding = QString::fromLatin1(text::preferredLineEndingOf(bytes));
    return SSHConfigDocument { path, std::move(lineEnding), SSHConfigParser::parseUtf8Document(std::move(bytes), path) };
}

SSHConfigDocument SSHConfigDocument::loadOrCreateForMutation(const FileSystem &files, const SSHConfigMutation &mutation,
                                                             const QString &directoryPath)
{
    if (std::holds_alternative<SSHConfigMutation::Add>(mutation.change)
        || std::holds_alternative<SSHConfigMutation::AddUnlessNamed>(mutation.change))
        SSHConfigWriter::createEmptyConfig(files, directoryPath);
    return load(files, directoryPath);
}

void SSHConfigDocument::applyHostMutation(const SSHConfigMutation &mutation,
                                          SSHConfigHostPropertyIndentation propertyIndentation,
                                          const SSHConfigHostBlockChecking &checker)
{
    std::optional<QString> changedBlock;
    const auto render = [&](const SSHConfigHostSaveRequest &request) {
        changedBlock = SSHConfigWriter::renderedEntry(request, lineEnding, propertyIndentation);
        return *changedBlock;
    };
    const auto renderUnlessNamed = [&](const SSHConfigHostSaveRequest &request) {
        const QString alias = request.trimmedHost();
        const QList<SSHConfigEntry> existing = entries();
        if (std::any_of(existing.begin(), existing.end(),
                        [&](const SSHConfigEntry &entry) { return entry.patterns().contains(alias); }))
            throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostAlreadyNamed, alias);
        return render(request);
    };
    // The entry an update replaces; none for an addition.
    const SSHConfigEntry *replaced = nullptr;
    SSHConfigDocumentSnapshot changed = std::visit(
        [&](const auto &change) {
            using Change = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Change, SSHConfigMutation::Add>) {
                return snapshot.appendingHost(render(change.request), configPath, lineEnding);
            } else if constexpr (std::is_same_v<Change, SSHConfigMutation::AddUnlessNamed>) {
                return snapshot.appendingHost(renderUnlessNamed(change.request), configPath, lineEnding);
            } else if constexpr (std::is_same_v<Change, SSHConfigMutation::Update>) {
                replaced = &change.entry;
                return snapshot.replacingHost(change.entry, render(change.request), configPath);
            } else {
                return snapshot.removingHost(change.entry);
            }
        },
        mutation.change);
    // What applies to the block may stand anywhere before it, or in a file an Include line names:
    // ssh reads the whole file as it will be written.
    if (changedBlock) {
        const QByteArray written = changed.renderedUtf8(true, value(propertyIndentation));
        // Re-indenting moves no line break, so only the changed block moves lines: an appended
        // one ends the file, and the lines after a replaced one move by as many as it grew.
        SSHConfigChangedBlock block { *changedBlock, 1, 0, 0, SSHWorkspacePath::displayPath(configPath) };
        if (replaced) {
            block.firstLine = snapshot.firstLineOf(*replaced);
            block.replacedLines = sshLineCount(replaced->rawUtf8());
            block.lineCount = block.replacedLines + sshLineCount(written) - sshLineCount(snapshot.renderedUtf8());
        } else {
            block.lineCount = sshLineCount(changedBlock->toUtf8());
            block.firstLine = sshLineCount(written) - block.lineCount + 1;
        }
        checker.check(written, block);
    }
    snapshot = std::move(changed);
}

void SSHConfigDocument::write(const FileSystem &files, SSHConfigHostPropertyIndentation propertyIndentation,
                              int backupLimit) const
{
    const QByteArray rendered = snapshot.renderedUtf8(true, value(propertyIndentation));
    NumberedBackups::createBackupIfNeeded(files, configPath, backupLimit);
    files.writeFileAtomically(configPath, rendered);
}

void SSHConfigDocument::renameIdentityFileReferences(const QMap<QString, QString> &renamedPaths)
{
    if (renamedPaths.isEmpty())
        return;
    QString current = snapshot.renderedContents();
    // The byte-order mark is not part of the first line.
    const QString prefix = snapshot.hasByteOrderMark ? QString(byteOrderMark) : QString();
    current.remove(0, prefix.size());
    const QString updated = updatedIdentityFileContents(current, withTildeAliases(renamedPaths));
    if (updated != current)
        snapshot = SSHConfigParser::parseDocument(prefix + updated, configPath);
}

} // namespace velmora
