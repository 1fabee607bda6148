/*
 * Checks that AskPassScript writes an owner-only executable, named from the given prefix, whose
 * first run prints the secret from the named environment variable and whose later runs exit 1 with
 * no output. Without a secret it declines at once yet records the question. The script and any
 * file named after it are gone once the object is destroyed.
 */
#include "common/AskPassScript.h"

#include "QtPrinters.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;

namespace {

struct AskPassAnswer {
    // -1 until a run sets it.
    int exitCode = -1;
    QByteArray output;
    QByteArray errorOutput;
};

// Runs the script as ssh-add does: the prompt as its argument, the secret in its environment.
AskPassAnswer ask(const AskPassScript &script, const QString &secret)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TEST_SECRET"), secret);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(script.path(), { QStringLiteral("Enter passphrase for key: ") });
    // A timeout adds a failure but still returns what the process gave.
    if (!process.waitForFinished(30000))
        ADD_FAILURE() << "the script did not finish";
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

TEST(AskPassScript, AnswersTheFirstPromptOnlyAndIsGoneAfterwards)
{
    QString path;
    {
        const AskPassScript script(QStringLiteral("test-askpass"), AskPassScript::Answers { .secretVariable = QStringLiteral("TEST_SECRET") });
        path = script.path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("test-askpass-"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask keeps the permission and special bits, so 0700 means owner read, write and
        // execute and nothing else.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_FALSE(script.wasAsked());

        // The quotes and $x must come out exactly as given, followed by a newline, and not be
        // taken apart by the shell.
        const AskPassAnswer first = ask(script, QStringLiteral("pass with 'quotes' and $x"));
        EXPECT_EQ(first.exitCode, 0);
        EXPECT_EQ(first.output, "pass with 'quotes' and $x\n");
        EXPECT_TRUE(script.wasAsked());

        // The same secret again: only the first run answers.
        const AskPassAnswer again = ask(script, QStringLiteral("pass with 'quotes' and $x"));
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_TRUE(again.output.isEmpty());
        EXPECT_TRUE(again.errorOutput.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // No file beside the script may start with its base name.
    EXPECT_TRUE(QDir(QFileInfo(path).path()).entryList({ QFileInfo(path).completeBaseName() + "*" }).isEmpty())
        << "a marker was left";
}

TEST(AskPassScript, WithoutASecretItDeclinesSilentlyAndRecordsTheQuestion)
{
    const AskPassScript script(QStringLiteral("test-askpass"), std::nullopt);
    const AskPassAnswer answer = ask(script, QStringLiteral("never printed"));
    // With no secret the script exits 1 and writes nothing, yet wasAsked is true afterwards.
    EXPECT_EQ(answer.exitCode, 1);
    EXPECT_TRUE(answer.output.isEmpty());
    EXPECT_TRUE(answer.errorOutput.isEmpty());
    EXPECT_TRUE(script.wasAsked());
}

} // namespace
