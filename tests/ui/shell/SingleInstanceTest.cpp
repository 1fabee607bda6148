/*
 * Tests the single-instance guard, a local socket at a path inside a fresh temporary folder for
 * each test. The first claim becomes primary and listens. A later claim sends a show request, with
 * any activation tokens, reports itself forwarded and does not listen. The primary then emits
 * showRequested carrying the tokens. A socket file left with no listener is replaced. Any
 * malformed, oversized or unfinished request loses its connection without a signal, and the
 * primary keeps serving afterwards.
 */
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
    // The socket lives in the temporary folder, so it is removed with the folder and does not
    // clash with other tests.
    [[nodiscard]] QString socketPath() const { return folder.filePath("velmora.socket"); }

    QTemporaryDir folder;
};

// What a program that crashed leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString &path)
{
    // bind creates the socket file. Closing the descriptor without listen leaves that file with
    // nothing accepting connections on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    // The check is strict, so the zero-initialized address keeps at least one trailing zero after
    // the copied path.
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
    // A forwarded start does not listen on the socket.
    EXPECT_FALSE(second.isListening());

    ASSERT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }));
    // Group and others get neither read nor write on the socket file, so the masked permissions
    // are empty.
    EXPECT_EQ(QFileInfo(socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup
                                                         | QFile::WriteGroup),
              QFile::Permissions());
}

TEST_F(SingleInstanceTest, ASecondStartHandsItsActivationTokensToTheFirst)
{
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    // The tokens cover: neither field set, only the first field, only the second field, both
    // fields, and both at maximumLength. Each one must arrive unchanged.
    const ActivationToken tokens[] = {
        {},
        { "wayland-token", {} },
        { {}, "launcher/velmora/42-0-host_TIME1234" },
        { "3f2c1d6e-8a4b", "id_TIME9" },
        { QByteArray(ActivationToken::maximumLength, 'w'), QByteArray(ActivationToken::maximumLength, 'x') },
    };
    for (const ActivationToken &token : tokens) {
        // A new second instance for each token. takeFirst consumes the signal, so each pass waits
        // for its own.
        SingleInstance second(socketPath());
        ASSERT_EQ(second.claim(token), SingleInstance::Role::forwarded);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shows.isEmpty(); }));
        EXPECT_EQ(shows.takeFirst().at(0).value<ActivationToken>(), token) << token.xdgActivationToken.constData();
    }
}

TEST_F(SingleInstanceTest, ASocketLeftByAnEndedProgramIsReplaced)
{
    leaveStaleSocket(socketPath());
    ASSERT_TRUE(QFileInfo::exists(socketPath()));

    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    // Listening on the path shows that the stale file was replaced rather than refused.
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

    // The strays cover a wrong verb, a trailing space, upper case, CRLF, an empty line, 200 bytes
    // with no newline, an extra word, an empty token value, a repeated key, a quote or tab in a
    // value, a value one past maximumLength, and 8000 bytes with no newline.
    const QByteArray strays[] = {
        "open\n",
        "show \n",
        "SHOW\r\n",
        "show\r\n",
        "\n",
        QByteArray(200, 's'),
        "show window\n",
        "show xdg-activation-token=\n",
        "show xdg-activation-token=a xdg-activation-token=b\n",
        "show desktop-startup-id=a\"b\n",
        "show desktop-startup-id=a\tb\n",
        "show desktop-startup-id=" + QByteArray(ActivationToken::maximumLength + 1, 'x') + "\n",
        "show xdg-activation-token=" + QByteArray(8000, 'x'),
    };
    for (const QByteArray &stray : strays) {
        QLocalSocket client;
        // A fresh client for each stray, so that one dropped connection cannot affect the next.
        client.connectToServer(socketPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(stray);
        ASSERT_TRUE(client.waitForBytesWritten(5000));
        // The server closes the connection itself. left(80) keeps failure messages short.
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }))
            << "still connected after " << stray.left(80).constData();
        EXPECT_EQ(shows.count(), 0) << stray.left(80).constData();
    }

    // After all the strays, the primary still answers a valid second start.
    SingleInstance second(socketPath());
    EXPECT_EQ(second.claim(), SingleInstance::Role::forwarded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }));
}

TEST_F(SingleInstanceTest, ARequestLeftUnfinishedIsDroppedAfterItsTimeOut)
{
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    // With no newline, the request is never finished.
    client.write("show xdg-activation-token=abc");
    ASSERT_TRUE(client.waitForBytesWritten(5000));

    // Allows up to 30000 ms for the server's time out to close the connection.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 30000));
    EXPECT_EQ(shows.count(), 0);
}
