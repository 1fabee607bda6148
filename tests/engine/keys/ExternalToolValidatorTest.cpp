#include "common/Paths.h"
#include "keys/ExternalToolValidator.h"

#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace velmora {
static void PrintTo(const ExternalToolStatus &status, std::ostream *out)
{
    *out << status.title().toStdString() << " " << status.path().toStdString();
}
} // namespace velmora

namespace {

using Kind = ExternalToolStatus::Kind;

const QByteArray usageText = "usage: ssh-keygen [-q] [-a rounds] [-b bits] [-C comment] [-f output_keyfile]\n"
                             "                  [-m format] [-N new_passphrase] [-O option]\n"
                             "                  [-t dsa | ecdsa | ecdsa-sk | ed25519 | ed25519-sk | rsa]\n"
                             "       ssh-keygen -p [-f keyfile]\n"
                             "       ssh-keygen -y [-f input_keyfile]\n";
const QByteArray listingText = "/dev/null is not a public key file.\n";

// A stand-in ssh-keygen: its answers to "-?" and to "-l -f /dev/null" are files beside it, and
// it logs each run's arguments and what its standard input is.
QString fakeSshKeygen(const test::TempWorkspace &workspace, const QByteArray &usage, const QByteArray &listing,
                      int listingStatus)
{
    workspace.write("usage", usage);
    workspace.write("listing", listing);
    workspace.write("listing-status", QByteArray::number(listingStatus));
    workspace.write("runs", "");
    return workspace.write("ssh-keygen",
                           "#!/bin/sh\n"
                           "dir=$(dirname \"$0\")\n"
                           "echo \"$* <$(readlink /proc/self/fd/0)\" >> \"$dir/runs\"\n"
                           "case \"$1\" in\n"
                           "  -\\?) cat \"$dir/usage\" >&2; exit 1 ;;\n"
                           "  -l) cat \"$dir/listing\"; exit $(cat \"$dir/listing-status\") ;;\n"
                           "esac\n"
                           "exit 2\n",
                           0755);
}

pid_t recordedPid(const test::TempWorkspace &workspace, const QString &name)
{
    return static_cast<pid_t>(workspace.read(name).trimmed().toInt());
}

} // namespace

TEST(ExternalToolValidator, TheRealSshKeygenIsAvailableAlsoAsTheDefaultForABlankPath)
{
    const ExternalToolValidator validator;
    EXPECT_EQ(validator.status(ExternalTool::sshKeygen, "/usr/bin/ssh-keygen"),
              ExternalToolStatus::available("/usr/bin/ssh-keygen"));
    EXPECT_EQ(validator.status(ExternalTool::sshKeygen, " \n"), ExternalToolStatus::available("/usr/bin/ssh-keygen"));
}

TEST(ExternalToolValidator, FileChecksComeBeforeAnyRun)
{
    test::TempWorkspace workspace;
    QDir(workspace.path()).mkdir("folder");
    const QString plainFile = workspace.write("plain", "#!/bin/sh\necho ran > \"$0.ran\"\n", 0644);
    // Also as root: access() grants execution only when some execute bit is set.
    ASSERT_NE(::access(QFile::encodeName(plainFile).constData(), X_OK), 0);
    const QString missingUnderHome = "velmora-no-such-tool-" + QFileInfo(workspace.path()).fileName();
    struct Case {
        QString path;
        ExternalToolStatus status;
    };
    const Case cases[] = {
        { workspace.filePath("missing"), ExternalToolStatus::missing(workspace.filePath("missing")) },
        { "~/" + missingUnderHome, ExternalToolStatus::missing(paths::homeDirectory() + "/" + missingUnderHome) },
        { workspace.filePath("folder") + "/", ExternalToolStatus::notExecutable(workspace.filePath("folder")) },
        { plainFile, ExternalToolStatus::notExecutable(plainFile) },
    };
    const ExternalToolValidator validator;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(validator.status(ExternalTool::sshKeygen, c.path), c.status);
    }
    EXPECT_FALSE(workspace.exists("plain.ran"));
}

TEST(ExternalToolValidator, ProbeAcceptsOnlyWhatAnswersLikeSshKeygen)
{
    struct Case {
        const char *name;
        QByteArray usage;
        QByteArray listing;
        int listingStatus;
        Kind kind;
        QByteArray runs;
    };
    const QByteArray bothRuns = "-? </dev/null\n-l -f /dev/null </dev/null\n";
    const QByteArray usageRunOnly = "-? </dev/null\n";
    const Case cases[] = {
        { "behaves like ssh-keygen", usageText, listingText, 255, Kind::available, bothRuns },
        { "usage without [-t", QByteArray(usageText).replace("[-t", "(-t"), listingText, 255, Kind::invalidBinary,
          usageRunOnly },
        { "two option markers", "usage: ssh-keygen [-f file] [-N new] [-t ed25519 | ecdsa | rsa]", listingText, 255,
          Kind::invalidBinary, usageRunOnly },
        { "three option markers", "usage: ssh-keygen [-f file] [-N new] [-p] [-t ed25519 | ecdsa | rsa]",
          listingText, 255, Kind::available, bothRuns },
        { "markers are case-sensitive", "usage: ssh-keygen [-f file] [-n] [-b] [-r] [-t ed25519 | ecdsa | rsa]",
          listingText, 255, Kind::invalidBinary, usageRunOnly },
        { "words are not", "USAGE: SSH-KEYGEN [-f] [-N] [-p] [-T ED25519 | ECDSA | RSA]", listingText, 255,
          Kind::available, bothRuns },
        { "usage not UTF-8", usageText + "\xff\n", listingText, 255, Kind::invalidBinary, usageRunOnly },
        { "listing succeeds", usageText, listingText, 0, Kind::invalidBinary, bothRuns },
        { "listing fails otherwise", usageText, "/dev/null: No such file or directory\n", 1, Kind::invalidBinary,
          bothRuns },
        { "listing text in any case and spacing", usageText, " \n  /DEV/NULL Is Not A Public Key File. \n", 1,
          Kind::available, bothRuns },
    };
    test::TempWorkspace workspace;
    const ExternalToolValidator validator;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString tool = fakeSshKeygen(workspace, c.usage, c.listing, c.listingStatus);
        EXPECT_EQ(validator.status(ExternalTool::sshKeygen, tool), ExternalToolStatus(c.kind, tool));
        EXPECT_EQ(workspace.read("runs"), c.runs);
    }
}

TEST(ExternalToolValidator, ARunPastItsLimitIsTerminatedThenKilledAndReaped)
{
    test::TempWorkspace workspace;
    const QString tool = workspace.write("ssh-keygen",
                                         "#!/bin/sh\n"
                                         "trap 'echo TERM >> \"$0.signals\"' TERM\n"
                                         "echo $$ > \"$0.pid\"\n"
                                         "while :; do sleep 0.05; done\n",
                                         0755);
    const ExternalToolValidator validator(std::make_shared<const FileSystem>(),
                                          { .runLimit = 1s, .terminationGrace = 300ms });
    EXPECT_EQ(validator.status(ExternalTool::sshKeygen, tool), ExternalToolStatus::invalidBinary(tool));
    EXPECT_EQ(workspace.read("ssh-keygen.signals"), "TERM\n");
    const pid_t pid = recordedPid(workspace, "ssh-keygen.pid");
    ASSERT_GT(pid, 0);
    // A zombie would still answer kill(pid, 0).
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ExternalToolValidator, ProbeReadsMoreThanAPipeHoldsAndDoesNotWaitForAGrandchild)
{
    test::TempWorkspace workspace;
    (void)fakeSshKeygen(workspace, usageText, listingText, 255);
    // Floods standard output, then leaves a grandchild holding both pipes open.
    const QString tool = workspace.write("chatty-ssh-keygen",
                                         "#!/bin/sh\n"
                                         "dir=$(dirname \"$0\")\n"
                                         "if [ \"$1\" = '-?' ]; then\n"
                                         "  head -c 1048576 /dev/zero | tr '\\0' x\n"
                                         "  sh -c 'echo $$ > \"$0\"; exec sleep 600' \"$dir/grandchild.pid\" &\n"
                                         "  while [ ! -s \"$dir/grandchild.pid\" ]; do :; done\n"
                                         "fi\n"
                                         "exec \"$dir/ssh-keygen\" \"$@\"\n",
                                         0755);
    const ExternalToolValidator validator;
    const ExternalToolStatus status = validator.status(ExternalTool::sshKeygen, tool);
    if (const pid_t grandchild = recordedPid(workspace, "grandchild.pid"); grandchild > 0)
        ::kill(grandchild, SIGKILL);
    EXPECT_EQ(status, ExternalToolStatus::available(tool));
}
