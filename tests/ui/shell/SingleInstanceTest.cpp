#include "shell/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    [[nodiscard]] QString socketPath() const { return folder.filePath("velmora.socket"); }

    QTemporaryDir folder;
};

// What a program that crashed leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    ASSERT_LT(std::size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
}

} // namespace

TEST_F(SingleInstanceTest, ASecondStartAsksTheFirstToShowItsWindow)
{
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    SingleInstance second(socketPath());
    EXPECT_EQ(second.claim(), SingleInstance::Role::forwarded);
    EXPECT_FALSE(second.isListening());

    ASSERT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }));
    EXPECT_EQ(QFileInfo(socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup
                                                         | QFile::WriteGroup),
              QFile::Permissions());
}

TEST_F(SingleInstanceTest, ASocketLeftByAnEndedProgramIsReplaced)
{
    leaveStaleSocket(socketPath());
    ASSERT_TRUE(QFileInfo::exists(socketPath()));

    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    EXPECT_TRUE(first.isListening());
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    SingleInstance second(socketPath());
    EXPECT_EQ(second.claim(), SingleInstance::Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }));
}

TEST_F(SingleInstanceTest, AnythingButAShowRequestIsDroppedWithItsConnection)
{
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    for (const QByteArray &stray : { QByteArray("open\n"), QByteArray("show \n"), QByteArray("SHOW\r\n"),
                                     QByteArray("\n"), QByteArray(200, 's') }) {
        QLocalSocket client;
        client.connectToServer(socketPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(stray);
        ASSERT_TRUE(client.waitForBytesWritten(5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }))
            << "still connected after " << stray.constData();
        EXPECT_EQ(shows.count(), 0) << stray.constData();
    }

    SingleInstance second(socketPath());
    EXPECT_EQ(second.claim(), SingleInstance::Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }));
}
