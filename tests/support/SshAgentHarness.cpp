/*
 * Starts ssh-agent in the foreground on a socket inside a fresh temporary folder and reports
 * through isRunning() whether it began listening. environment() and environmentWithoutAgent() both
 * copy the process environment and replace only SSH_AUTH_SOCK: one points at this agent's socket,
 * the other at a path where no agent listens.
 */
#include "SshAgentHarness.h"

#include "HelperProcess.h"

#include "TempWorkspace.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace velmora::test {

SshAgentHarness::SshAgentHarness()
{
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a folder for ssh-agent";
        return;
    }
    agent_.setProcessChannelMode(QProcess::MergedChannels);
    agent_.setStandardInputFile(QProcess::nullDevice());
    endWithThisProcess(agent_);
    // -D keeps the agent in the foreground as the QProcess child, and -a fixes its socket at
    // socketPath().
    agent_.start(QStringLiteral("ssh-agent"), { QStringLiteral("-D"), QStringLiteral("-a"), socketPath() });
    if (!agent_.waitForStarted(30000)) {
        ADD_FAILURE() << "cannot start ssh-agent: " << agent_.errorString().toStdString();
        return;
    }
    // ssh-agent announces its socket only once it listens on it.
    QByteArray announcement;
    // One deadline covers all the reads, and the loop also ends if the agent exits.
    const QDeadlineTimer deadline(30000);
    while (!announcement.contains("SSH_AUTH_SOCK") && agent_.state() == QProcess::Running && !deadline.hasExpired()) {
        agent_.waitForReadyRead(int(deadline.remainingTime()));
        announcement += agent_.readAll();
    }
    running_ = announcement.contains("SSH_AUTH_SOCK");
    if (!running_)
        ADD_FAILURE() << "ssh-agent did not start: " << announcement.toStdString();
}

SshAgentHarness::~SshAgentHarness() { stopProcess(agent_); }

QString SshAgentHarness::socketPath() const { return dir_.filePath(QStringLiteral("agent.sock")); }

QProcessEnvironment SshAgentHarness::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSH_AUTH_SOCK"), socketPath());
    return environment;
}

QProcessEnvironment environmentWithoutAgent(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A socket nobody listens on makes clients find no agent at all, rather than whichever one the
    // inherited environment names.
    environment.insert(QStringLiteral("SSH_AUTH_SOCK"), folder + QStringLiteral("/no-agent.sock"));
    return environment;
}

} // namespace velmora::test
