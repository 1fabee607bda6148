/*
 * Tests TextFile reads: strict UTF-8 decoding that keeps a byte order mark, refusal of non-regular
 * files, and a size limit checked before any reading.
 */
#include "common/FileSystem.h"
#include "common/TextFile.h"

#include "QtPrinters.h"
#include "TempWorkspace.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <sys/stat.h>

using namespace velmora;

TEST(TextFile, ReadsStrictUTF8KeepingAByteOrderMark)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    workspace.write("bom", "\xef\xbb\xbfHost caf\xc3\xa9\n");
    EXPECT_EQ(TextFile::readUtf8(files, workspace.filePath("bom")), QString(QChar(0xFEFF)) + "Host café\n");

    workspace.write("latin1", "Host caf\xe9\n");
    // Latin-1 bytes are not valid UTF-8, so the read throws TextEncodingError instead of
    // substituting characters.
    EXPECT_THROW((void)TextFile::readUtf8(files, workspace.filePath("latin1")), TextEncodingError);

    const QString fifo = workspace.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW((void)TextFile::readUtf8(files, fifo), FileSystemError);
}

TEST(TextFile, AFileOverTheLimitIsRefusedByItsSize)
{
    test::TempWorkspace workspace;
    const FileSystem files;
    // Returns the errno carried by a FileSystemError, or 0 when the read succeeds. Other
    // exceptions pass through.
    const auto errorNumberOf = [&](const std::function<void()> &read) {
        try {
            read();
        } catch (const FileSystemError &error) {
            return error.errorNumber();
        }
        return 0;
    };
    // Sparse: were it read before its size is looked at, the test would allocate and read 256 MiB.
    QFile huge(workspace.filePath("huge"));
    // resize makes the file one byte over the default limit without writing any data.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(TextFile::defaultSizeLimit + 1));
    huge.close();
    EXPECT_EQ(errorNumberOf([&] { (void)TextFile::readUtf8(files, huge.fileName()); }), EFBIG);
    EXPECT_EQ(errorNumberOf([&] { (void)TextFile::readUtf8Bytes(files, huge.fileName()); }), EFBIG);

    workspace.write("ten", "0123456789");
    // A file exactly at the limit is read. One byte over the limit, here a limit of 9 for ten
    // bytes, fails with EFBIG.
    EXPECT_EQ(TextFile::readUtf8Bytes(files, workspace.filePath("ten"), 10), "0123456789");
    EXPECT_EQ(errorNumberOf([&] { (void)TextFile::readUtf8(files, workspace.filePath("ten"), 9); }), EFBIG);
}
