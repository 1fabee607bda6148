/*
 * Gives each test its own temporary folder, which the QTemporaryDir member deletes along with the
 * workspace. The helpers read, write and inspect files by name inside it. Errors go to gtest's
 * ADD_FAILURE, which marks the test failed but lets it continue. runTool() runs a program with
 * stdin from the null device, and both makeKey() and sshKeygenFingerprint() call the real
 * ssh-keygen through it.
 */
#include "TempWorkspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmora::test {

TempWorkspace::TempWorkspace()
    : dir_(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"))
{
    if (!dir_.isValid())
        ADD_FAILURE() << "cannot create a temporary folder: " << dir_.errorString().toStdString();
}

QString TempWorkspace::path() const { return dir_.path(); }

QString TempWorkspace::filePath(const QString &name) const { return dir_.filePath(name); }

// chmod runs after the write, so the final mode is the one given, whatever the umask did at
// creation; for example, 0600 for a private key.
QString TempWorkspace::write(const QString &name, const QByteArray &contents, mode_t mode) const
{
    const QString target = filePath(name);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        ADD_FAILURE() << "cannot write " << target.toStdString();
    file.close();
    ::chmod(QFile::encodeName(target).constData(), mode);
    return target;
}

QByteArray TempWorkspace::read(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
    return file.readAll();
}

// Uses lstat, so a symlink counts as present even when its target is missing; mode() uses stat and
// follows links.
bool TempWorkspace::exists(const QString &name) const
{
    struct stat info {};
    return ::lstat(QFile::encodeName(filePath(name)).constData(), &info) == 0;
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type, so st_mode 0100644
// gives 0644. A file stat cannot reach gives 0.
mode_t TempWorkspace::mode(const QString &name) const
{
    struct stat info {};
    if (::stat(QFile::encodeName(filePath(name)).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QString TempWorkspace::makeKey(const QString &name, const KeyOptions &options) const
{
    const QString target = filePath(name);
    QStringList arguments { QStringLiteral("-q"), QStringLiteral("-t"), options.type };
    if (options.bits)
        arguments << QStringLiteral("-b") << QString::number(*options.bits);
    if (options.format)
        arguments << QStringLiteral("-m") << *options.format;
    // -N is always passed, so the default empty passphrase makes an unencrypted key.
    arguments << QStringLiteral("-N") << options.passphrase << QStringLiteral("-C") << options.comment
              << QStringLiteral("-f") << target;
    const ToolRun run = runTool(QStringLiteral("ssh-keygen"), arguments);
    if (run.exitCode != 0)
        ADD_FAILURE() << "ssh-keygen failed: " << run.errorOutput.toStdString();
    return target;
}

ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ToolRun run;
    // The same bound covers starting and finishing. On either timeout the process is killed and
    // reaped, and the run comes back with exitCode -1 and no output.
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "cannot run " << program.toStdString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errorOutput = process.readAllStandardError();
    return run;
}

QString sshKeygenFingerprint(const QString &publicKeyPath)
{
    const ToolRun run = runTool(QStringLiteral("ssh-keygen"),
                                { QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                                  QStringLiteral("-f"), publicKeyPath });
    // ssh-keygen -l prints bits, fingerprint, comment and type. For "256 SHA256:abc test@velmora
    // (ED25519)", field 1 is "SHA256:abc". Empty output gives an empty string.
    const QList<QByteArray> fields = run.output.split(' ');
    return fields.size() > 1 ? QString::fromUtf8(fields.at(1)) : QString();
}

} // namespace velmora::test
