/*
 * Finds the install prefix and the files the install rules put there, lists what a folder actually
 * holds, reads one key from the desktop entry, and runs a test's child program. expectedFiles and
 * filesUnder both return sorted paths relative to the folder, so tests can compare the two lists
 * directly. StartedProgram ties its QProcess to this process when it is built, stops it when
 * destroyed, and keeps adding to the standard error it has collected.
 */
#include "InstalledTree.h"

#include "HelperProcess.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace velmora::test {

QString InstalledTree::prefix() { return QStringLiteral(VELMORA_INSTALLED_PREFIX); }

QString InstalledTree::desktopEntry()
{
    return prefix() + QStringLiteral("/share/applications/" VELMORA_APPLICATION_ID ".desktop");
}

QString InstalledTree::metainfo()
{
    return prefix() + QStringLiteral("/share/metainfo/" VELMORA_APPLICATION_ID ".metainfo.xml");
}

QStringList InstalledTree::expectedFiles()
{
    const QString id = QStringLiteral(VELMORA_APPLICATION_ID);
    QStringList files = { QStringLiteral("bin/velmora"), QStringLiteral("share/applications/%1.desktop").arg(id),
                          QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id),
                          QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id) };
    // The argument %1 is used twice and both uses take the size, so 48 gives
    // share/icons/hicolor/48x48/apps/<id>.png.
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id);
    files.sort();
    return files;
}

QStringList InstalledTree::filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

QString InstalledTree::desktopEntryValue(const QString &key)
{
    QFile file(desktopEntry());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The '=' is part of the match, so Exec does not match ExecX. The first matching line anywhere
    // in the file wins, and a missing file or key gives an empty string.
    const QByteArray prefix = key.toUtf8() + '=';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

StartedProgram::StartedProgram(const QString &program, const QProcessEnvironment &environment)
{
    endWithThisProcess(process_);
    process_.setProcessEnvironment(environment);
    process_.setStandardInputFile(QProcess::nullDevice());
    // Standard error stays piped so errorOutput can read it.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(program, {});
    // A failed start is only an expectation, so the object still exists and the destructor still
    // stops the process.
    EXPECT_TRUE(process_.waitForStarted(30000)) << program.toStdString() << ": " << process_.errorString().toStdString();
}

StartedProgram::~StartedProgram() { stopProcess(process_); }

const QByteArray &StartedProgram::errorOutput()
{
    // Each read drains only what arrived since the last one, so appending keeps the whole output.
    errorOutput_ += process_.readAllStandardError();
    return errorOutput_;
}

} // namespace velmora::test
