/*
 * Checks SSHConfigCheckCopy against the installed OpenSSH client. Each test writes a config into a
 * temporary workspace and builds a copy from the config's text. It then runs `ssh -G` on both the
 * original and the copy and compares what the client resolves. The fixture points HOME,
 * XDG_RUNTIME_DIR and SHELL at temporary places before any test body runs, so `~` paths resolve
 * under the workspace and Match exec commands go to /bin/sh. One test shows that each spelling of
 * a Match exec line runs from the original but neither runs nor matches in the copy. The other
 * shows that Include paths resolve the same from the copy's location.
 */
#include "ErrorOf.h"
#include "ScopedEnvironment.h"
#include "TempWorkspace.h"
#include "config/SSHConfigCheckCopy.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class SSHConfigCheckCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test here runs the real client, so without it the tests are skipped rather than
        // failed. The .ssh folder is created so that `~/.ssh` paths in configs resolve inside the
        // workspace.
        if (!QFileInfo(QStringLiteral("/usr/bin/ssh")).isExecutable())
            GTEST_SKIP() << "the OpenSSH client is not installed";
        QDir(workspace.path()).mkpath("home/.ssh");
    }

    // What the real client makes of a config for a host, run as a user would run it: commands
    // in Match exec lines go to /bin/sh.
    [[nodiscard]] test::ToolRun sshConfiguration(const QString &config, const QString &host = "web") const
    {
        // -G prints the resolved configuration and exits without connecting.
        // CanonicalizeHostname=no keeps the printed hostname as written. `--` stops a host
        // beginning with '-' from being read as an option.
        return test::runTool("ssh", { "-G", "-T", "-o", "CanonicalizeHostname=no", "-F", config, "--", host });
    }

    test::TempWorkspace workspace;
    test::TempWorkspace runtime;
    // Members are built in declaration order, so both workspaces exist before these variables name
    // their paths. They are destroyed in reverse, so the environment is restored before the
    // folders go.
    test::ScopedEnvironmentVariable runtimeFolder { "XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()) };
    test::ScopedEnvironmentVariable home { "HOME", QFile::encodeName(workspace.filePath("home")) };
    test::ScopedEnvironmentVariable shell { "SHELL", QByteArray("/bin/sh") };
};

} // namespace

TEST_F(SSHConfigCheckCopyTest, NoMatchLineThatCouldRunACommandRunsItInTheCopy)
{
    // The marker file's existence is the only evidence that a Match exec command ran.
    const QByteArray marker = QFile::encodeName(workspace.filePath("ran"));
    // Each runs `touch <marker>` when ssh reads it, however ssh's words are spelt.
    const QByteArray lines[] = {
        "Match exec \"touch MARK\"",
        "  match EXEC \"touch MARK\"",
        "\"Match\" exec \"touch MARK\"",
        "Ma\"tch\" exec \"touch MARK\"",
        "Match=exec \"touch MARK\"",
        "Match = exec=\"touch MARK\"",
        "Match !exec \"touch MARK\"",
        "Match host web exec \"touch MARK\" # why",
        "Match ex\"ec\" \"touch MARK\"",
        "Match host web \"exec\"\"touch MARK\"",
        "Match final exec \"touch MARK\"",
        "\tMatch\texec\ttouch${IFS}MARK\r",
    };
    // Each spelling is tried once at the top of the config and once from an included file, so the
    // copy must neutralise Match lines in Include targets too.
    for (const QByteArray &line : lines) {
        // The section sets Port 2222, so a matching Match line would change the port. For example,
        // "Match exec \"touch MARK\"" becomes "Match exec \"touch <workspace>/ran\"" followed by "
        // Port 2222".
        const QByteArray section = QByteArray(line).replace("MARK", marker) + "\n  Port 2222\n";
        for (const bool included : { false, true }) {
            SCOPED_TRACE(line.toStdString() + (included ? " in an included file" : ""));
            workspace.write("included.conf", section);
            const QByteArray include = "Include " + QFile::encodeName(workspace.filePath("included.conf")) + "\n";
            // With included false the config is the section followed by the Host web block; with
            // true it is an Include line naming included.conf, which holds the section.
            const QByteArray config = (included ? include : section) + "Host web\n  User alice\n";
            workspace.write("config", config);
            // The line is one that runs.
            (void)sshConfiguration(workspace.filePath("config"));
            ASSERT_TRUE(QFile::remove(workspace.filePath("ran")));

            const SSHConfigCheckCopy copy(config);
            const test::ToolRun run = sshConfiguration(copy.configPath());
            EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
            // ssh -G prints keywords in lowercase; the default port 22 shows the Match section was
            // not applied.
            EXPECT_TRUE(run.output.contains("\nport 22\n")) << "the Match line must not match";
            EXPECT_FALSE(QFile::exists(workspace.filePath("ran")));
        }
    }
}

TEST_F(SSHConfigCheckCopyTest, SshReadsTheCopyAsItReadsTheOriginal)
{
    // Copies live where their Include arguments need quoting and escaping.
    const QString oddRuntime = runtime.filePath("run time [*?\\\"']");
    ASSERT_TRUE(QDir().mkpath(oddRuntime));
    // 0700 is the mode the XDG base directory spec asks of a runtime folder.
    QFile::setPermissions(oddRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const test::ScopedEnvironmentVariable oddRuntimeFolder { "XDG_RUNTIME_DIR", QFile::encodeName(oddRuntime) };

    QDir(workspace.path()).mkpath("home/.ssh/conf.d");
    QDir(workspace.path()).mkpath("with space");
    workspace.write("home/.ssh/relative.conf", "Host web\n  User relative\n");
    workspace.write("home/.ssh/conf.d/b.conf", "Host web\n  Port 2202\n");
    // A.conf includes conf.d/a.conf by a relative path, which ssh resolves against ~/.ssh for a
    // user config.
    workspace.write("home/.ssh/conf.d/A.conf", "Host web\n  Port 2201\n  Include conf.d/a.conf\n");
    workspace.write("home/.ssh/conf.d/a.conf", "Host *\n  Compression yes\n");
    // `*.conf` does not match this dot-file, so its Port 2299 must never win.
    workspace.write("home/.ssh/conf.d/.hidden.conf", "Host web\n  Port 2299\n");
    workspace.write("with space/x.conf", "Match host web\n  IdentityFile ~/.ssh/x\nHost *\n  ForwardAgent yes\n");
    workspace.write("with space/[y].conf", "Host web\n  HostName literal\n");
    const QByteArray folder = QFile::encodeName(workspace.filePath("with space"));
    // "Include relative.conf" sits before any Host line. The Include under Host other applies only
    // to that host. The Host web lines include a quoted path and a backslash-escaped path with a
    // trailing comment. The last Include's second glob matches nothing, which ssh accepts.
    const QByteArray config = "Include relative.conf\n"
                              "Host other\n"
                              "  Include ~/.ssh/conf.d/*.conf\n"
                              "Host web\n"
                              "  \"Include\" \"" + folder + "/x.conf\"\n"
                              "  Include=" + QByteArray(folder).replace(" ", "\\ ") + "/\\[y\\].conf # a comment\n"
                              "Include ~/.ssh/conf.d/*.conf ~/.ssh/none/*\n";
    workspace.write("config", config);

    const SSHConfigCheckCopy copy(config);
    ASSERT_TRUE(copy.configPath().startsWith(oddRuntime + "/"));
    const test::ToolRun original = sshConfiguration(workspace.filePath("config"));
    const test::ToolRun copied = sshConfiguration(copy.configPath());
    ASSERT_EQ(original.exitCode, 0) << original.errorOutput.toStdString();
    EXPECT_EQ(copied.exitCode, 0) << copied.errorOutput.toStdString();
    // The copy must resolve byte for byte as the original does.
    EXPECT_EQ(copied.output, original.output);
    // Expected values: "user relative" comes from relative.conf. "port 2201" comes from A.conf,
    // which sorts before b.conf in byte order, and the first Port obtained wins. "hostname
    // literal" comes from [y].conf, "forwardagent yes" from x.conf's Host *, and "compression yes"
    // from a.conf through A.conf.
    for (const QByteArray expected : { "user relative", "port 2201", "hostname literal", "forwardagent yes",
                                       "compression yes" })
        EXPECT_TRUE(original.output.contains("\n" + expected + "\n")) << expected.toStdString();
}
