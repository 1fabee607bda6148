#include "SSHConfigCheckCopy.h"

#include "SSHConfigArguments.h"
#include "SSHConfigHostBlockChecker.h"
#include "common/AppError.h"
#include "common/FileDescriptor.h"
#include "common/TemporaryScript.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace {

constexpr QByteArrayView whitespace(" \t\r\n");

// ssh would stop at an included file before it reads a line of it: no fault of the block checked.
SSHConfigCheckError refusedInclude(const QString &reason)
{
    return SSHConfigCheckError::refusedBySSH({ { reason, false } });
}

qsizetype spanOf(QByteArrayView text, qsizetype from, QByteArrayView characters)
{
    while (from < text.size() && characters.contains(text.at(from)))
        ++from;
    return from;
}

// ssh's strdelim(): the next word of a config line, split at white space or at one "=" (with
// white space around it), where a double quote joins text up to the next one and is dropped. The
// rest of the line follows; absent once the line is used up. The word is absent when a quote is
// left open, and also at the end of the line.
std::optional<QByteArray> nextWord(std::optional<QByteArray> &rest)
{
    if (!rest)
        return std::nullopt;
    const QByteArray text = *rest;
    qsizetype delimiter = 0;
    while (delimiter < text.size() && !QByteArrayView(" \t\r\n\"=").contains(text.at(delimiter)))
        ++delimiter;
    if (delimiter == text.size()) {
        rest.reset();
        return text;
    }
    if (text.at(delimiter) == '"') {
        const QByteArray joined = text.left(delimiter) + text.mid(delimiter + 1);
        const qsizetype closing = joined.indexOf('"', delimiter);
        if (closing < 0) {
            rest.reset();
            return std::nullopt;
        }
        rest = joined.mid(spanOf(joined, closing + 1, whitespace));
        return joined.left(closing);
    }
    const bool splitAtEquals = text.at(delimiter) == '=';
    qsizetype next = spanOf(text, delimiter + 1, whitespace);
    if (!splitAtEquals && next < text.size() && text.at(next) == '=')
        next = spanOf(text, next + 1, whitespace);
    rest = text.mid(next);
    return text.left(delimiter);
}

// One line of a config file as ssh takes it apart: its keyword, lower-cased, and the text after it.
struct KeywordLine {
    QByteArray keyword;
    QByteArray arguments; // empty when ssh refuses the line for having none
};

std::optional<KeywordLine> keywordLine(QByteArrayView line)
{
    // ssh reads a line as a C string, without trailing white space or form feeds.
    const qsizetype nul = line.indexOf('\0');
    QByteArray text = line.first(nul < 0 ? line.size() : nul).toByteArray();
    qsizetype end = text.size();
    while (end > 1 && QByteArrayView(" \t\r\n\f").contains(text.at(end - 1)))
        --end;
    text.truncate(end);

    std::optional<QByteArray> rest = text;
    std::optional<QByteArray> keyword = nextWord(rest);
    if (keyword && keyword->isEmpty())
        keyword = nextWord(rest);
    if (!keyword || keyword->isEmpty() || keyword->startsWith('#'))
        return std::nullopt;
    const QByteArray arguments = rest ? rest->mid(spanOf(*rest, 0, whitespace)) : QByteArray();
    return KeywordLine { keyword->toLower(), arguments };
}

// Whether ssh could run a command for this Match line: any of its words, negated or not, is
// "exec". A line whose words cannot all be read counts when "exec" appears in it at all.
bool hasExecCriterion(const QByteArray &criteria)
{
    std::optional<QByteArray> rest = criteria;
    while (rest) {
        const std::optional<QByteArray> before = rest;
        const std::optional<QByteArray> word = nextWord(rest);
        if (!word)
            return before->toLower().contains("exec");
        const QByteArray criterion = word->startsWith('!') ? word->mid(1) : *word;
        if (criterion.toLower() == "exec")
            return true;
    }
    return false;
}

// The arguments as ssh's argv_split() reads them; absent when a quote is left open.
std::optional<QList<QByteArray>> argumentsOf(const QByteArray &text)
{
    // Latin-1 keeps every byte as one character, so paths that are not UTF-8 come back unchanged.
    const std::optional<QStringList> arguments = sshConfigArguments(QString::fromLatin1(text));
    if (!arguments)
        return std::nullopt;
    QList<QByteArray> bytes;
    for (const QString &argument : *arguments)
        bytes.append(argument.toLatin1());
    return bytes;
}

// A path as one Include argument that names exactly that file: quoted for argv_split(), with
// every character glob() would read specially escaped.
QByteArray includeArgument(const QString &path)
{
    QByteArray written = "\"";
    for (const char c : QFile::encodeName(path)) {
        // argv_split() turns "\\" into one backslash and "\"" into a quote; glob() reads "\x" as x.
        if (c == '\\')
            written += "\\\\\\\\";
        else if (c == '*' || c == '?' || c == '[')
            written += QByteArray("\\\\") + c;
        else if (c == '"')
            written += "\\\"";
        else
            written += c;
    }
    return written + '"';
}

// The files an Include argument names, as ssh finds them: a relative path lives in ~/.ssh, "~"
// is expanded by glob() (from $HOME first), and matches come in byte order.
QList<QByteArray> includedPaths(const QByteArray &argument)
{
    const QByteArray pattern =
        argument.startsWith('~') || argument.startsWith('/') ? argument : QByteArray("~/.ssh/") + argument;
    glob_t found {};
    const int result = ::glob(pattern.constData(), GLOB_TILDE | GLOB_NOSORT, nullptr, &found);
    const std::unique_ptr<glob_t, decltype(&::globfree)> release(&found, &::globfree);
    if (result == GLOB_NOMATCH)
        return {};
    if (result != 0)
        throw refusedInclude(QStringLiteral("glob failed for %1.").arg(QFile::decodeName(pattern)));
    QList<QByteArray> paths;
    for (size_t i = 0; i < found.gl_pathc; ++i)
        paths.append(QByteArray(found.gl_pathv[i]));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// One record of the group or password database, with the text its fields point into.
template<typename Entry>
struct DatabaseRecord {
    Entry entry {};
    std::vector<char> text;
};

template<typename Entry, typename Lookup>
std::optional<DatabaseRecord<Entry>> databaseRecord(Lookup lookup)
{
    DatabaseRecord<Entry> record;
    record.text.resize(4096);
    for (;;) {
        Entry *found = nullptr;
        const int error = lookup(&record.entry, record.text.data(), record.text.size(), &found);
        if (error == ERANGE && record.text.size() < (size_t(1) << 24)) {
            record.text.resize(record.text.size() * 4);
            continue;
        }
        if (error != 0 || !found)
            return std::nullopt;
        return record; // a moved vector keeps its storage, so the fields stay valid
    }
}

// Debian's ssh also lets a group write an included file when that group has exactly one member,
// the owner: no account but the user's has it as primary group, and it lists at most the owner.
bool groupHasOnlyOwner(gid_t groupId, uid_t owner)
{
    using Group = struct group;
    const auto group = databaseRecord<Group>([&](Group *entry, char *text, size_t size, Group **found) {
        return ::getgrgid_r(groupId, entry, text, size, found);
    });
    if (!group)
        return false;
    int members = 0;
    ::setpwent();
    for (;;) {
        const auto account = databaseRecord<passwd>([](passwd *entry, char *text, size_t size, passwd **found) {
            return ::getpwent_r(entry, text, size, found);
        });
        if (!account)
            break;
        if (account->entry.pw_gid == groupId) {
            ++members;
            if (account->entry.pw_uid != ::getuid()) {
                ::endpwent();
                return false;
            }
        }
    }
    ::endpwent();
    const auto ownerAccount = databaseRecord<passwd>([&](passwd *entry, char *text, size_t size, passwd **found) {
        return ::getpwuid_r(owner, entry, text, size, found);
    });
    if (!ownerAccount)
        return false;
    const char *const *listed = group->entry.gr_mem;
    if (listed[0]) {
        ++members;
        if (std::strcmp(listed[0], ownerAccount->entry.pw_name) != 0 || listed[1])
            return false;
    }
    return members > 0;
}

// What ssh demands of an included file before it reads a line of it.
bool sshTrustsOwnerAndMode(const struct stat &status)
{
    if (status.st_uid != 0 && status.st_uid != ::getuid())
        return false;
    if ((status.st_mode & S_IWOTH) != 0)
        return false;
    return (status.st_mode & S_IWGRP) == 0 || groupHasOnlyOwner(status.st_gid, status.st_uid);
}

// An included file's bytes, or absent when it is gone (ssh passes over it without a word).
std::optional<QByteArray> includedContents(const QByteArray &path)
{
    const QString shownPath = QFile::decodeName(path);
    // Without blocking: a FIFO must not stall the check.
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isValid()) {
        if (errno == ENOENT)
            return std::nullopt;
        throw refusedInclude(
            QStringLiteral("Can't open user config file %1: %2").arg(shownPath, systemErrorText(errno)));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot read"), shownPath);
    if (!sshTrustsOwnerAndMode(status))
        throw refusedInclude(QStringLiteral("Bad owner or permissions on %1").arg(shownPath));
    // ssh finds no line in a folder.
    if (S_ISDIR(status.st_mode))
        return QByteArray();
    if (!S_ISREG(status.st_mode))
        throw refusedInclude(QStringLiteral("%1 is not a regular file.").arg(shownPath));
    QByteArray contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileSystemError::fromErrno(QStringLiteral("Cannot read"), shownPath);
        if (n == 0)
            return contents;
        contents.append(buffer, n);
    }
}

QString privateFolderTemplate()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = runtime.isEmpty() ? QDir::tempPath() : runtime;
    return QDir(folder).filePath(QStringLiteral("ssh-config-check-XXXXXX"));
}

} // namespace

SSHConfigCheckCopy::SSHConfigCheckCopy(const QByteArray &config)
    : folder_(privateFolderTemplate())
{
    if (!folder_.isValid())
        throw FileSystemError(EACCES, QStringLiteral("Cannot create folder"), privateFolderTemplate());
    writeExclusively(configPath(), readableCopyOf(config), 0600);
    // Copying a file may name further files; each is copied once, however often it is included.
    for (qsizetype written = 0; written < pending_.size(); ++written) {
        const QByteArray contents = std::exchange(pending_[written], QByteArray());
        writeExclusively(copyPath(int(written) + 1), readableCopyOf(contents), 0600);
    }
}

QString SSHConfigCheckCopy::configPath() const { return folder_.filePath(QStringLiteral("config")); }

QString SSHConfigCheckCopy::copyPath(int number) const
{
    // "<folder>/<number>.conf": no copy's path is part of another's.
    return folder_.filePath(QString::number(number) + QStringLiteral(".conf"));
}

QString SSHConfigCheckCopy::withOriginalPaths(QString messages) const
{
    const QRegularExpression copy(QRegularExpression::escape(folder_.path()) + QStringLiteral("/(\\d+)\\.conf"));
    QString restored;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = copy.globalMatch(messages); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int number = match.captured(1).toInt();
        restored += QStringView(messages).mid(from, match.capturedStart() - from);
        restored += number >= 1 && number <= originals_.size() ? QFile::decodeName(originals_.at(number - 1))
                                                               : match.captured();
        from = match.capturedEnd();
    }
    return restored + messages.mid(from);
}

std::optional<SSHConfigCheckCopy::Location> SSHConfigCheckCopy::locationOf(const QString &message) const
{
    const QRegularExpression located(QStringLiteral("^") + QRegularExpression::escape(folder_.path())
                                     + QStringLiteral("/(?:config|(\\d+)\\.conf):? line (\\d+): (.*)$"));
    const QRegularExpressionMatch match = located.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    const int file = match.hasCaptured(1) ? match.captured(1).toInt() : 0;
    bool isNumber = false;
    const int line = match.captured(2).toInt(&isNumber);
    if (file < 0 || file >= sections_.size() || !isNumber)
        return std::nullopt;

    const QList<Section> &sections = sections_.at(file);
    const auto after = std::upper_bound(sections.begin(), sections.end(), line,
                                        [](int number, const Section &section) { return number < section.line; });
    std::optional<QString> hostPatterns;
    if (after != sections.begin() && std::prev(after)->hostPatterns)
        hostPatterns = sshConfigEffectiveValue(QString::fromUtf8(*std::prev(after)->hostPatterns));
    return Location {
        file == 0 ? std::nullopt : std::optional(QFile::decodeName(originals_.at(file - 1))),
        line,
        std::move(hostPatterns),
        withOriginalPaths(match.captured(3)),
    };
}

std::optional<QString> SSHConfigCheckCopy::copyPathFor(const QByteArray &originalPath)
{
    if (const auto known = numbers_.constFind(originalPath); known != numbers_.constEnd())
        return copyPath(*known);
    std::optional<QByteArray> contents = includedContents(originalPath);
    if (!contents)
        return std::nullopt;
    originals_.append(originalPath);
    pending_.append(std::move(*contents));
    const int number = int(originals_.size());
    numbers_.insert(originalPath, number);
    return copyPath(number);
}

QByteArray SSHConfigCheckCopy::rewrittenInclude(QByteArrayView indentation, const QByteArray &arguments)
{
    const std::optional<QList<QByteArray>> paths = argumentsOf(arguments);
    if (!paths)
        return indentation.toByteArray() + "Include \""; // the same "invalid quotes"
    QByteArray line = indentation.toByteArray() + "Include";
    bool namesAny = false;
    for (const QByteArray &argument : *paths) {
        if (argument.isEmpty()) {
            // ssh stops at an empty argument with its own complaint.
            line += " \"\"";
            namesAny = true;
            break;
        }
        for (const QByteArray &path : includedPaths(argument)) {
            if (const std::optional<QString> copy = copyPathFor(path)) {
                line += ' ' + includeArgument(*copy);
                namesAny = true;
            }
        }
    }
    // Nothing found reads as nothing at all.
    return namesAny ? line : indentation.toByteArray() + "# Include";
}

QByteArray SSHConfigCheckCopy::readableCopyOf(const QByteArray &contents)
{
    QList<QByteArray> lines = contents.split('\n');
    QList<Section> sections;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray &line = lines[i];
        const std::optional<KeywordLine> directive = keywordLine(line);
        if (directive && (directive->keyword == "host" || directive->keyword == "match")) {
            const bool names = directive->keyword == "host" && !directive->arguments.isEmpty();
            sections.append({ int(i) + 1, names ? std::optional(directive->arguments) : std::nullopt });
        }
        if (!directive || directive->arguments.isEmpty())
            continue;
        const QByteArrayView indentation = QByteArrayView(line).first(spanOf(line, 0, " \t"));
        if (directive->keyword == "include") {
            line = rewrittenInclude(indentation, directive->arguments);
        } else if (directive->keyword == "match") {
            if (!argumentsOf(directive->arguments))
                line = indentation.toByteArray() + "Match \"";
            else if (hasExecCriterion(directive->arguments))
                line = indentation.toByteArray() + "Match !all";
        }
    }
    sections_.append(std::move(sections));
    return lines.join('\n');
}

} // namespace velmora
