/*
 * Builds the sshd harness in a fixed order: host keys, the client wrapper, sshd's privilege
 * separation folder, the throw-away user, then sshd itself. It stops at the first failing step,
 * leaving running_ false. Local helpers supply random hex names, a loopback port, and tool runs
 * whose failure becomes a test failure. The destructor stops sshd, deletes the user if useradd
 * succeeded, and checks the account's known_hosts.
 */
#include "SshdHarness.h"

#include "TempWorkspace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {

namespace {

const QString sshdProgram = QStringLiteral("/usr/sbin/sshd");

QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    // Fills bytes / 4 whole 32-bit words; callers pass 4 and 12, which give 8 and 24 hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toHex());
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    // Returns 0 when no loopback port could be probed. The probe closes on return, so the port is
    // free but not held, which is why the constructor retries start().
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

bool runAsRoot(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The input is written before the write channel closes, so a tool that reads standard input,
    // as chpasswd does, sees it end. Merged channels let readAll() report the tool's error output
    // too.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAll().toStdString();
        return false;
    }
    return true;
}

} // namespace

std::optional<QString> SshdHarness::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root to create a test user and run sshd");
    if (!QFileInfo(sshdProgram).isExecutable())
        return QStringLiteral("sshd is not installed (openssh-server)");
    return std::nullopt;
}

SshdHarness::SshdHarness(const QStringList &hostKeyTypes)
    : dir_(QDir::tempPath() + QStringLiteral("/velmora-sshd-XXXXXX"))
{
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a folder for sshd";
        return;
    }
    // The test user must reach its home inside this folder.
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    for (const QString &type : hostKeyTypes) {
        const QString path = dir_.filePath(QStringLiteral("host_key_") + type);
        // -N with an empty text gives a key without a passphrase; -q silences ssh-keygen.
        const ToolRun key = runTool(QStringLiteral("ssh-keygen"),
                                    { QStringLiteral("-q"), QStringLiteral("-t"), type, QStringLiteral("-N"), QString(),
                                      QStringLiteral("-f"), path });
        if (key.exitCode != 0) {
            ADD_FAILURE() << "cannot make the " << type.toStdString() << " host key: " << key.errorOutput.toStdString();
            return;
        }
        hostKeys_.append(path);
    }
    // A user is created only after the keys and the client are made, so an early failure leaves
    // nothing to delete.
    if (!makeClient())
        return;
    // sshd's privilege separation folder.
    QDir().mkpath(QStringLiteral("/run/sshd"));
    if (!createUser())
        return;
    // Another program may take the free port before sshd does; then try another.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt)
        running_ = start();
    if (!running_)
        ADD_FAILURE() << "sshd did not start";
}

SshdHarness::~SshdHarness()
{
    stopProcess(sshd_);
    // The flag is set right after useradd, so a user whose password or home step failed is removed
    // too; --force removes it even while it still has processes.
    if (userCreated_)
        runAsRoot(QStringLiteral("userdel"), { QStringLiteral("--force"), userName_ });
    expectAccountKnownHostsUntouched();
}

QString SshdHarness::userHome() const { return dir_.filePath(QStringLiteral("home")); }

// With no host key, value(0) gives an empty text and this path is just ".pub".
QString SshdHarness::hostPublicKeyPath() const { return hostKeys_.value(0) + QStringLiteral(".pub"); }

QStringList SshdHarness::hostPublicKeyPaths() const
{
    QStringList paths;
    for (const QString &key : hostKeys_)
        paths.append(key + QStringLiteral(".pub"));
    return paths;
}

QByteArray SshdHarness::clientSearchPath() const
{
    // With client/bin ahead of the inherited PATH, a search for ssh finds the wrapper first.
    return QFile::encodeName(dir_.filePath(QStringLiteral("client/bin"))) + ':' + qgetenv("PATH");
}

QString SshdHarness::clientKnownHostsPath() const { return dir_.filePath(QStringLiteral("client/known_hosts")); }

bool SshdHarness::makeClient()
{
    const QString ssh = QStandardPaths::findExecutable(QStringLiteral("ssh"));
    const QString client = dir_.filePath(QStringLiteral("client"));
    QFile config(client + QStringLiteral("/config"));
    QFile wrapper(client + QStringLiteral("/bin/ssh"));
    // An -o given first wins over every config; of several -F, the last one counts.
    const QString script = QStringLiteral("#!/bin/sh\nexec '%1' -F '%2' -o 'UserKnownHostsFile=%3' "
                                          "-o GlobalKnownHostsFile=/dev/null \"$@\"\n")
                               .arg(ssh, config.fileName(), clientKnownHostsPath());
    // The config is opened only to create it empty. A missing ssh, a folder that cannot be made,
    // or a wrapper that cannot be written and made owner-executable each count as failure.
    if (ssh.isEmpty() || !QDir().mkpath(client + QStringLiteral("/bin")) || !config.open(QIODevice::WriteOnly)
        || !wrapper.open(QIODevice::WriteOnly) || wrapper.write(script.toUtf8()) < 0 || !wrapper.flush()
        || !wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        ADD_FAILURE() << "cannot make the client's ssh in " << client.toStdString();
        return false;
    }
    return true;
}

void SshdHarness::expectAccountKnownHostsUntouched() const
{
    QFile hostKey(hostPublicKeyPath());
    const passwd *account = ::getpwuid(::geteuid());
    if (!account || !hostKey.open(QIODevice::ReadOnly))
        return;
    // A public key line reads "type data comment", so field 1 is the base64 key, which known_hosts
    // stores as is.
    const QByteArray keyData = hostKey.readAll().split(' ').value(1).trimmed();
    QFile knownHosts(QFile::decodeName(account->pw_dir) + QStringLiteral("/.ssh/known_hosts"));
    if (!keyData.isEmpty() && knownHosts.open(QIODevice::ReadOnly) && knownHosts.readAll().contains(keyData))
        ADD_FAILURE() << "a client run kept this server's host key in the account's own "
                      << knownHosts.fileName().toStdString();
}

bool SshdHarness::createUser()
{
    userName_ = QStringLiteral("velmora") + randomHex(4);
    password_ = randomHex(12);
    // --no-create-home leaves the home to the mkpath and chown below, so it is made inside this
    // harness's folder and owned by the new user.
    if (!runAsRoot(QStringLiteral("useradd"), { QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
                                                 userHome(), QStringLiteral("--shell"), QStringLiteral("/bin/sh"),
                                                 userName_ }))
        return false;
    userCreated_ = true;
    if (!runAsRoot(QStringLiteral("chpasswd"), {}, (userName_ + QLatin1Char(':') + password_ + QLatin1Char('\n')).toUtf8()))
        return false;
    const passwd *account = ::getpwnam(userName_.toUtf8().constData());
    if (!account || !QDir().mkpath(userHome())
        || ::chown(QFile::encodeName(userHome()).constData(), account->pw_uid, account->pw_gid) != 0) {
        ADD_FAILURE() << "cannot give the test user its home";
        return false;
    }
    return true;
}

bool SshdHarness::start()
{
    // Each attempt takes a new port and rewrites the config, truncating the previous one.
    port_ = freeLoopbackPort();
    const QString config = dir_.filePath(QStringLiteral("sshd_config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text = QStringLiteral("ListenAddress 127.0.0.1\n");
    for (const QString &key : hostKeys_)
        text += QStringLiteral("HostKey ") + key + QLatin1Char('\n');
    // AllowUsers admits only the test user, and StrictModes no skips sshd's ownership and
    // permission checks on the user's home and key files.
    text += QStringLiteral("PidFile %1\n"
                           "UsePAM no\n"
                           "PasswordAuthentication yes\n"
                           "KbdInteractiveAuthentication no\n"
                           "PubkeyAuthentication yes\n"
                           "AuthorizedKeysFile .ssh/authorized_keys\n"
                           "StrictModes no\n"
                           "AllowUsers %2\n"
                           "PermitRootLogin no\n"
                           "Subsystem sftp internal-sftp\n")
                .arg(dir_.filePath(QStringLiteral("sshd.pid")), userName_);
    file.write(text.toUtf8());
    file.close();

    sshd_.setProcessChannelMode(QProcess::MergedChannels);
    sshd_.setStandardInputFile(QProcess::nullDevice());
    endWithThisProcess(sshd_);
    // -D keeps sshd in the foreground as the QProcess child, -e sends its log to standard error,
    // and -f and -p give the config and the port.
    sshd_.start(sshdProgram, { QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config,
                               QStringLiteral("-p"), QString::number(port_) });
    if (!sshd_.waitForStarted(30000))
        return false;
    // With -e sshd logs to standard error, and says so once it listens.
    QByteArray log;
    const QDeadlineTimer deadline(30000);
    while (!log.contains("Server listening on") && sshd_.state() == QProcess::Running && !deadline.hasExpired()) {
        sshd_.waitForReadyRead(int(deadline.remainingTime()));
        log += sshd_.readAll();
    }
    if (log.contains("Server listening on"))
        return true;
    // Stopping sshd before returning false lets the next attempt start a fresh process on a new
    // port.
    stopProcess(sshd_);
    ADD_FAILURE() << "sshd: " << log.toStdString();
    return false;
}

} // namespace velmora::test
