#include "TempWorkspace.h"
#include "common/StrictDecoding.h"
#include "config/SSHConfigParser.h"
#include "config/SSHConfigWriter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// HostName, Port and User as the real client resolves them for one alias, without connecting.
QMap<QString, QString> resolvedByClient(const QString &configFile, const QString &alias)
{
    const test::ToolRun run = test::runTool(
        "ssh", { "-G", "-F", configFile, "-o", "CanonicalizeHostname=no", "-o", "BatchMode=yes", "--", alias });
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    QMap<QString, QString> values;
    for (const QByteArray &line : run.output.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QString key = QString::fromUtf8(line.left(space));
        if (key == "hostname" || key == "port" || key == "user")
            values.insert(key, QString::fromUtf8(line.mid(space + 1)));
    }
    return values;
}

} // namespace

TEST(SSHConfigClientCrossCheck, BlocksReadAsTheRealClientReadsThem)
{
    if (QStandardPaths::findExecutable("ssh").isEmpty())
        GTEST_SKIP() << "the OpenSSH client is not installed";
    const QDir fixtures(QStringLiteral(VELMORA_TEST_DATA_DIR "/client"));
    int checked = 0;
    for (const QString &name : fixtures.entryList({ "*.conf" }, QDir::Files)) {
        const QString path = fixtures.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const auto text = decodeUtf8Strict(file.readAll());
        ASSERT_TRUE(text);
        for (const SSHConfigEntry &entry : SSHConfigParser::parseDocument(*text, path).entries()) {
            SCOPED_TRACE((name + ": Host " + entry.host).toStdString());
            const QMap<QString, QString> client = resolvedByClient(path, entry.host);
            EXPECT_EQ(client.value("hostname"), entry.hostName());
            QString port = "22";
            for (const SSHConfigField &field : entry.fields) {
                if (field.normalizedName == "port") {
                    port = field.value;
                    break;
                }
            }
            EXPECT_EQ(client.value("port"), port);
            if (entry.user())
                EXPECT_EQ(client.value("user"), *entry.user());
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7);
}

TEST(SSHConfigClientCrossCheck, TheClientReadsAnEditedFileAsTheEditorMeantIt)
{
    if (QStandardPaths::findExecutable("ssh").isEmpty())
        GTEST_SKIP() << "the OpenSSH client is not installed";
    const test::TempWorkspace workspace;
    const QString path = workspace.filePath("config");
    const QString original = "# mine\nHost old\n\tPort=2300\n\nHost gone\n  Port 2301\n";
    SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(original, path);
    const auto request = [](const QString &host, const QString &port) {
        return SSHConfigHostSaveRequest { host, { { QUuid::createUuid(), "HostName", "192.0.2.30" },
                                                  { QUuid::createUuid(), "Port", port },
                                                  { QUuid::createUuid(), "User", "frank" } } };
    };
    const auto indentation = SSHConfigHostPropertyIndentation::fourSpaces;
    snapshot = snapshot.removingHost(snapshot.entries().at(1));
    snapshot = snapshot.appendingHost(SSHConfigWriter::renderedEntry(request("new", "2302"), "\n", indentation), path, "\n");
    snapshot = snapshot.replacingHost(snapshot.entries().at(0),
                                      SSHConfigWriter::renderedEntry(request("old", "2303"), "\n", indentation), path);
    workspace.write("config", snapshot.renderedContents(true, value(indentation)).toUtf8());

    EXPECT_EQ(resolvedByClient(path, "old"),
              (QMap<QString, QString> { { "hostname", "192.0.2.30" }, { "port", "2303" }, { "user", "frank" } }));
    EXPECT_EQ(resolvedByClient(path, "new").value("port"), "2302");
    EXPECT_EQ(resolvedByClient(path, "gone").value("port"), "22");
}
