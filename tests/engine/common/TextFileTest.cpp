#include "common/FileSystem.h"
#include "common/TextFile.h"

#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;

TEST(TextFile, ReadsStrictUTF8KeepingAByteOrderMark)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    workspace.write("bom", "\xef\xbb\xbfHost caf\xc3\xa9\n");
    EXPECT_EQ(TextFile::readUtf8(files, workspace.filePath("bom")), QString(QChar(0xFEFF)) + "Host café\n");

    workspace.write("latin1", "Host caf\xe9\n");
    EXPECT_THROW((void)TextFile::readUtf8(files, workspace.filePath("latin1")), TextEncodingError);

    const QString fifo = workspace.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW((void)TextFile::readUtf8(files, fifo), FileSystemError);
}
