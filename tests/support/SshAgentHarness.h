#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

// A private ssh-agent for one test, listening on a socket in a fresh folder; stopped on destruction.
class SshAgentHarness {
public:
    SshAgentHarness();
    ~SshAgentHarness();
    SshAgentHarness(const SshAgentHarness &) = delete;
    SshAgentHarness &operator=(const SshAgentHarness &) = delete;

    [[nodiscard]] bool isRunning() const { return running_; }
    [[nodiscard]] QString socketPath() const;

    // The test's environment with SSH_AUTH_SOCK naming this agent, for the children of a service.
    [[nodiscard]] QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
    QProcess agent_;
    bool running_ = false;
};

// The test's environment with SSH_AUTH_SOCK naming a socket nobody listens on.
[[nodiscard]] QProcessEnvironment environmentWithoutAgent(const QString &folder);

} // namespace velmora::test
