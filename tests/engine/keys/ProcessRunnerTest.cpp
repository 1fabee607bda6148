/*
 * Runs small shell scripts through ProcessRunner::runWithPseudoTerminal to pin down how it drives
 * a child on a pseudo-terminal. Both output streams land in one trimmed transcript, and answers
 * are typed as lines without echo. The child gets no controlling terminal and no askpass
 * variables, the run returns when the child exits, and past the time limit the runner escalates
 * signals. Scripts write their pid or the signals they saw into workspace files passed as
 * arguments, and the test reads these back after the run. The last two tests drive the system
 * ssh-keygen and check that passphrases given as answers work and never show in its output.
 */
#include "common/AppError.h"
#include "keys/ProcessRunner.h"

#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <future>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Prefixes the body with a /bin/sh line and writes it with mode 0755, so the runner can execute
// the returned path directly.
QString script(const test::TempWorkspace &workspace, const QString &name, const QByteArray &body)
{
    return workspace.write(name, "#!/bin/sh\n" + body, 0755);
}

// Reads the pid a script wrote into a file. An empty or unreadable file gives 0, which isGone and
// the cleanup below treat as no process.
pid_t recordedPid(const test::TempWorkspace &workspace, const QString &name)
{
    return static_cast<pid_t>(workspace.read(name).trimmed().toInt());
}

// Neither running nor a zombie: a zombie child would still answer kill(pid, 0).
bool isGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

} // namespace

TEST(ProcessRunner, TranscriptHoldsBothStreamsTrimmedWithTheExitStatus)
{
    test::TempWorkspace workspace;
    const QString child = script(workspace, "child", "echo '  to stdout'\necho 'to stderr' >&2\nexit 3\n");
    // stderr goes to the same terminal as stdout, so both lines end up in output with the first
    // line's leading spaces trimmed.
    const ProcessRunner::Result result = ProcessRunner::runWithPseudoTerminal(child, {}, {}, 30s);
    EXPECT_EQ(result.exitStatus, 3);
    // The terminal turns each line feed into CR LF.
    EXPECT_EQ(result.output, "to stdout\r\nto stderr");
    EXPECT_EQ(result.errorOutput, "");
}

TEST(ProcessRunner, OutputThatIsNotUtf8OrOnlyBlankIsEmpty)
{
    struct Case {
        const char *name;
        QByteArray printf;
    };
    // printf expands the escapes, so the first child writes bytes that are not valid UTF-8, as its
    // name says, and the second writes only line feeds, spaces and a tab. Both transcripts must
    // come back empty.
    const Case cases[] = {
        { "invalid UTF-8", "ok \\377\\376 bytes\\n" },
        { "blank lines", "\\n  \\n\\t\\n\\n" },
    };
    test::TempWorkspace workspace;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString child = script(workspace, "child", "printf '" + c.printf + "'\n");
        const ProcessRunner::Result result = ProcessRunner::runWithPseudoTerminal(child, {}, {}, 30s);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, "");
    }
}

TEST(ProcessRunner, AnswersAreTypedAsLinesWithoutEcho)
{
    test::TempWorkspace workspace;
    // Prints only the lengths of the two lines it reads, so an echoed answer would show.
    const QString lineLengths
        = script(workspace, "line-lengths", "IFS= read -r a; IFS= read -r b\necho \"${#a}:${#b}\"\n");
    // Counts the bytes that arrive until the terminal stays quiet for a tenth of a second.
    const QString byteCount = script(workspace, "byte-count", "stty -icanon min 0 time 1\nhead -c 100 | wc -c\n");
    struct Case {
        QString child;
        QStringList answers;
        QString output;
    };
    // For line-lengths, "päss" counts 5 because ä takes two bytes in UTF-8, and the third answer
    // is never read. For byte-count, no answers give 0 and two empty answers give 2, since each is
    // only its line end. "ab" and "c" give 3 + 2 = 5.
    const Case cases[] = {
        { lineLengths, { "first", "second!" }, "5:7" },
        { lineLengths, { "", "" }, "0:0" },
        { lineLengths, { "p\u00e4ss", "x", "never read" }, "5:1" }, // UTF-8 bytes; an unread answer is lost
        { byteCount, {}, "0" },
        { byteCount, { "", "" }, "2" },
        { byteCount, { "ab", "c" }, "5" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((QFileInfo(c.child).fileName() + ": " + c.answers.join('|')).toStdString());
        const ProcessRunner::Result result = ProcessRunner::runWithPseudoTerminal(c.child, {}, c.answers, 30s);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, c.output);
    }
}

TEST(ProcessRunner, ChildHasNoControllingTerminalAndNoAskpass)
{
    test::TempWorkspace workspace;
    const QString child = script(workspace, "child",
                                 "if (exec 3</dev/tty) 2>/dev/null; then tty=yes; else tty=no; fi\n"
                                 "echo \"tty=$tty askpass=${SSH_ASKPASS-unset} require=${SSH_ASKPASS_REQUIRE-unset} "
                                 "kept=${VELMORA_TEST_KEPT-unset}\"\n");
    // The variables are set in this process before the run and unset right after it. The result
    // therefore shows that the runner strips both askpass variables from the child's environment
    // while passing others through, and later tests in the process start without them.
    qputenv("SSH_ASKPASS", "/usr/bin/false");
    qputenv("SSH_ASKPASS_REQUIRE", "force");
    qputenv("VELMORA_TEST_KEPT", "yes");
    const ProcessRunner::Result result = ProcessRunner::runWithPseudoTerminal(child, {}, {}, 30s);
    qunsetenv("SSH_ASKPASS");
    qunsetenv("SSH_ASKPASS_REQUIRE");
    qunsetenv("VELMORA_TEST_KEPT");
    // tty=no means the child could not open /dev/tty, so it has no controlling terminal.
    EXPECT_EQ(result.output, "tty=no askpass=unset require=unset kept=yes");
}

TEST(ProcessRunner, ReturnsWhenTheChildExitsEvenIfAGrandchildHoldsTheTerminal)
{
    test::TempWorkspace workspace;
    // The child starts a grandchild that writes its pid to the file named by the first argument
    // and then sleeps, keeping the terminal open. The child waits until that file is non-empty,
    // then prints done and exits.
    const QString child = script(workspace, "child",
                                 "sh -c 'echo $$ > \"$0\"; exec sleep 600' \"$1\" &\n"
                                 "while [ ! -s \"$1\" ]; do :; done\necho done\n");
    const QString grandchildPid = workspace.filePath("grandchild.pid");
    // Runs on another thread so the test can stop waiting after 60 seconds, well before the
    // runner's own 120 second limit would end the run.
    auto run = std::async(std::launch::async,
                          [&] { return ProcessRunner::runWithPseudoTerminal(child, { grandchildPid }, {}, 120s); });
    const bool returned = run.wait_for(60s) == std::future_status::ready;
    // Kills the grandchild before asserting, so a failed run does not leave a sleeping process
    // behind.
    if (const pid_t grandchild = recordedPid(workspace, "grandchild.pid"); grandchild > 0)
        ::kill(grandchild, SIGKILL);
    ASSERT_TRUE(returned) << "the run waited for the grandchild";
    const ProcessRunner::Result result = run.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "done");
}

TEST(ProcessRunner, PastTheTimeOutTheChildIsTerminatedInterruptedThenKilled)
{
    struct Case {
        const char *name;
        QByteArray traps;
        QByteArray signalsSeen;
    };
    // Each trap appends the signal name to the file given as the second argument. The first child
    // exits on TERM, and the second ignores TERM but exits on INT. The third ignores both and can
    // end only by a kill, which cannot be trapped, so the last two cases both record TERM then
    // INT.
    const Case cases[] = {
        { "ends on terminate", "trap 'echo TERM >> \"$2\"; exit 1' TERM\n", "TERM\n" },
        { "ends on interrupt", "trap 'echo TERM >> \"$2\"' TERM\ntrap 'echo INT >> \"$2\"; exit 1' INT\n",
          "TERM\nINT\n" },
        { "ignores both", "trap 'echo TERM >> \"$2\"' TERM\ntrap 'echo INT >> \"$2\"' INT\n", "TERM\nINT\n" },
    };
    test::TempWorkspace workspace;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the signals file so each case records only its own signals.
        workspace.write("signals", "");
        const QString child = script(workspace, "child",
                                     c.traps + "echo $$ > \"$1\"\necho some output\n"
                                               "while :; do sleep 0.05; done\n");
        try {
            (void)ProcessRunner::runWithPseudoTerminal(
                child, { workspace.filePath("child.pid"), workspace.filePath("signals") }, {}, 1.5s, 300ms);
            ADD_FAILURE() << "the run did not time out";
        } catch (const ProcessRunnerError &error) {
            EXPECT_EQ(error.kind(), ProcessRunnerError::Kind::timedOut);
            // The limit is 1.5 seconds but the text says 1, since the seconds are cut to a whole
            // number, as the error test below also shows.
            EXPECT_EQ(error.description(), child + " did not finish within 1 seconds.");
        }
        EXPECT_EQ(workspace.read("signals"), c.signalsSeen);
        // The child must be reaped, not left as a zombie, even when it ignored both catchable
        // signals.
        EXPECT_TRUE(isGone(recordedPid(workspace, "child.pid")));
    }
}

TEST(ProcessRunner, AChildThatCannotBeStartedFailsWithTheSystemError)
{
    test::TempWorkspace workspace;
    workspace.write("not-executable", "#!/bin/sh\n", 0644);
    struct Case {
        QString path;
        int errorNumber;
    };
    // A missing path fails with ENOENT and a file of mode 0644 with EACCES. Either way the run
    // throws a FileSystemError whose text names the path, instead of returning a result.
    const Case cases[] = { { workspace.filePath("missing"), ENOENT },
                           { workspace.filePath("not-executable"), EACCES } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            (void)ProcessRunner::runWithPseudoTerminal(c.path, {}, { "secret" }, 30s);
            ADD_FAILURE() << "the run started";
        } catch (const FileSystemError &error) {
            EXPECT_EQ(error.errorNumber(), c.errorNumber);
            EXPECT_TRUE(error.description().contains(c.path)) << error.description().toStdString();
        }
    }
}

TEST(ProcessRunnerError, DescriptionsCutTheSecondsAndCarryTheSystemText)
{
    // 60.9 becomes 60: the seconds are truncated, not rounded.
    EXPECT_EQ(ProcessRunnerError::timedOut("/usr/bin/ssh-keygen", 60.9).description(),
              "/usr/bin/ssh-keygen did not finish within 60 seconds.");
    // The text after the colon is the system's message for the errno value.
    EXPECT_EQ(ProcessRunnerError::pseudoTerminalUnavailable(EMFILE).description(),
              "Unable to allocate a pseudo-terminal: Too many open files");
}

// ssh-keygen itself: the passphrases must reach it through the terminal, written ahead of its
// prompts, and never show in what it prints back.
TEST(ProcessRunnerWithSshKeygen, GeneratesAKeyWithThePassphraseTypedAsAnswers)
{
    test::TempWorkspace workspace;
    const QString key = workspace.filePath("id_test");
    const QString passphrase = "Velmora-Secret-42";
    // -q keeps ssh-keygen quiet and -C sets the comment. The passphrase is answered twice because
    // ssh-keygen asks for it and then asks again to confirm it.
    const ProcessRunner::Result result = ProcessRunner::runWithPseudoTerminal(
        "/usr/bin/ssh-keygen", { "-q", "-t", "ed25519", "-f", key, "-C", "c" }, { passphrase, passphrase }, 60s);
    EXPECT_EQ(result.exitStatus, 0) << result.output.toStdString();
    EXPECT_FALSE(result.output.contains(passphrase)) << result.output.toStdString();

    // Deriving the public key with -y succeeds with the passphrase and fails with an empty one,
    // proving the key file really is encrypted.
    EXPECT_EQ(test::runTool("ssh-keygen", { "-y", "-P", passphrase, "-f", key }).exitCode, 0);
    EXPECT_NE(test::runTool("ssh-keygen", { "-y", "-P", "", "-f", key }).exitCode, 0);
}

TEST(ProcessRunnerWithSshKeygen, PassphraseChangeWithAWrongOldPassphraseFailsWithoutShowingAny)
{
    test::TempWorkspace workspace;
    const QString key = workspace.makeKey("id_test", { .passphrase = "Old-Secret-1" });

    // ssh-keygen -p asks for the old passphrase and then the new one twice, so the three answers
    // go in that order.
    const ProcessRunner::Result wrong = ProcessRunner::runWithPseudoTerminal(
        "/usr/bin/ssh-keygen", { "-p", "-f", key }, { "Wrong-Secret-2", "New-Secret-3", "New-Secret-3" }, 60s);
    EXPECT_NE(wrong.exitStatus, 0);
    EXPECT_FALSE(wrong.output.isEmpty());
    for (const char *secret : { "Wrong-Secret-2", "New-Secret-3" })
        EXPECT_FALSE(wrong.output.contains(secret)) << wrong.output.toStdString();
    // The failed change must leave the key as it was, still opened by the old passphrase.
    EXPECT_EQ(test::runTool("ssh-keygen", { "-y", "-P", "Old-Secret-1", "-f", key }).exitCode, 0);

    // The same answers with the right old passphrase succeed, and the new passphrase then opens
    // the key.
    const ProcessRunner::Result right = ProcessRunner::runWithPseudoTerminal(
        "/usr/bin/ssh-keygen", { "-p", "-f", key }, { "Old-Secret-1", "New-Secret-3", "New-Secret-3" }, 60s);
    EXPECT_EQ(right.exitStatus, 0) << right.output.toStdString();
    EXPECT_EQ(test::runTool("ssh-keygen", { "-y", "-P", "New-Secret-3", "-f", key }).exitCode, 0);
}
