/*
 * Resolves user paths: it finds the home folder, expands a tilde through the password database,
 * makes a path absolute and clean, and abbreviates a home prefix back to "~".
 */
#include "Paths.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace velmora::paths {

QString homeDirectory()
{
    const QString home = QDir::homePath();
    // The trailing slash is dropped so that expandTilde's appended rest keeps one slash; "/"
    // itself, of size 1, is kept.
    return home.size() > 1 && home.endsWith(QLatin1Char('/')) ? home.chopped(1) : home;
}

namespace {

std::optional<QString> homeOfUser(const QString &name)
{
    const QByteArray user = name.toLocal8Bit();
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd *found = nullptr;
    // A failed lookup or an unknown user gives nothing, and expandTilde then returns the path
    // unchanged.
    if (getpwnam_r(user.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace

QString expandTilde(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~bob/keys", slash is 4, so user is "bob" and rest is "/keys"; "~" alone gives an empty
    // user and an empty rest.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return homeDirectory() + rest;
    const auto home = homeOfUser(user);
    return home ? *home + rest : path;
}

QString standardizedPath(const QString &path)
{
    const QString expanded = expandTilde(path);
    const QString absolute = QDir::isAbsolutePath(expanded) ? expanded : QDir::current().filePath(expanded);
    QString cleaned = QDir::cleanPath(absolute);
    // cleanPath keeps ".." above the root ("/../x"); the root is its own parent.
    while (cleaned.startsWith(QLatin1String("/..")) && (cleaned.size() == 3 || cleaned.at(3) == QLatin1Char('/')))
        cleaned.remove(0, 3);
    // "/.." stripped by the loop leaves an empty string, which is the root.
    return cleaned.isEmpty() ? QStringLiteral("/") : cleaned;
}

QString abbreviatingHome(const QString &path, const QString &home)
{
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The slash check leaves "/home/ann2" alone under home "/home/ann".
    if (path.startsWith(home) && path.mid(home.size()).startsWith(QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace velmora::paths
