/*
 * Cross-checks SSHConfigParser and SSHConfigWriter against the installed ssh client. For each Host
 * block the parser reads, and for an edited document the writer renders, the hostname, port and
 * user must agree with what `ssh -G` resolves. resolvedByClientIfAccepted runs the client and
 * keeps only those three keys. resolvedByClient adds an expectation that the client accepted the
 * file. Each test skips when no ssh is found on PATH.
 */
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

// HostName, Port and User as the real client resolves them for one alias, without connecting;
// absent when the client refuses the file.
std::optional<QMap<QString, QString>> resolvedByClientIfAccepted(const QString &configFile, const QString &alias)
{
    // BatchMode=yes keeps the client from prompting, so a run cannot wait on input.
    const test::ToolRun run = test::runTool(
        "ssh", { "-G", "-F", configFile, "-o", "CanonicalizeHostname=no", "-o", "BatchMode=yes", "--", alias });
    // A non-zero exit means ssh refused the config. Returning nullopt lets callers tell a refusal
    // from a file that sets none of the three keys.
    if (run.exitCode != 0)
        return std::nullopt;
    QMap<QString, QString> values;
    for (const QByteArray &line : run.output.split('\n')) {
        // Each output line is "keyword value". The key is the text before the first space and the
        // value is the rest, so "port 2222" stores port → "2222".
        const qsizetype space = line.indexOf(' ');
        const QString key = QString::fromUtf8(line.left(space));
        if (key == "hostname" || key == "port" || key == "user")
            values.insert(key, QString::fromUtf8(line.mid(space + 1)));
    }
    return values;
}

QMap<QString, QString> resolvedByClient(const QString &configFile, const QString &alias)
{
    const auto values = resolvedByClientIfAccepted(configFile, alias);
    EXPECT_TRUE(values) << "ssh refused " << configFile.toStdString();
    // After a refusal the map is empty, so each later value() comparison fails against an empty
    // string instead of dereferencing nothing.
    return values.value_or(QMap<QString, QString>());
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
        // The test asserts that decoding succeeded before the text is parsed.
        const auto text = decodeUtf8Strict(file.readAll());
        ASSERT_TRUE(text);
        for (const SSHConfigEntry &entry : SSHConfigParser::parseDocument(*text, path).entries()) {
            SCOPED_TRACE((name + ": Host " + entry.host()).toStdString());
            const QMap<QString, QString> client = resolvedByClient(path, entry.host());
            EXPECT_EQ(client.value("hostname"), entry.hostName());
            // A block without a Port field resolves to ssh's default 22. Otherwise the first Port
            // field is taken, since ssh keeps the first value it obtains.
            QString port = "22";
            for (const SSHConfigField &field : entry.fields()) {
                if (field.normalizedName == "port") {
                    port = field.value;
                    break;
                }
            }
            EXPECT_EQ(client.value("port"), port);
            // User is compared only when the block sets one, because ssh otherwise reports the
            // local login name.
            if (entry.user())
                EXPECT_EQ(client.value("user"), *entry.user());
            ++checked;
        }
    }
    // The fixtures are expected to hold seven Host blocks in all. This catches a missing fixture
    // or blocks the parser drops silently.
    EXPECT_EQ(checked, 7);
}

TEST(SSHConfigClientCrossCheck, TheClientReadsAnEditedFileAsTheEditorMeantIt)
{
    if (QStandardPaths::findExecutable("ssh").isEmpty())
        GTEST_SKIP() << "the OpenSSH client is not installed";
    const test::TempWorkspace workspace;
    const QString path = workspace.filePath("config");
    // The file starts with a comment, uses `=` with a tab indent, and ends with a block that will
    // be deleted.
    const QString original = "# mine\nHost old\n\tPort=2300\n\nHost gone\n  Port 2301\n";
    SSHConfigDocumentSnapshot snapshot = SSHConfigParser::parseDocument(original, path);
    const auto request = [](const QString &host, const QString &port) {
        return SSHConfigHostSaveRequest { host, { { QUuid::createUuid(), "HostName", "192.0.2.30" },
                                                  { QUuid::createUuid(), "Port", port },
                                                  { QUuid::createUuid(), "User", "frank" } } };
    };
    const auto indentation = SSHConfigHostPropertyIndentation::fourSpaces;
    // Edits are applied in sequence, each to the snapshot the previous one returned. Removing
    // "gone" first leaves "old" at index 0 for the later replace.
    snapshot = snapshot.removingHost(snapshot.entries().at(1));
    snapshot = snapshot.appendingHost(SSHConfigWriter::renderedEntry(request("new", "2302"), "\n", indentation), path, "\n");
    snapshot = snapshot.replacingHost(snapshot.entries().at(0),
                                      SSHConfigWriter::renderedEntry(request("old", "2303"), "\n", indentation), path);
    workspace.write("config", snapshot.renderedContents(true, value(indentation)).toUtf8());

    EXPECT_EQ(resolvedByClient(path, "old"),
              (QMap<QString, QString> { { "hostname", "192.0.2.30" }, { "port", "2303" }, { "user", "frank" } }));
    EXPECT_EQ(resolvedByClient(path, "new").value("port"), "2302");
    // With "gone" removed, no Port line applies to it and ssh falls back to 22.
    EXPECT_EQ(resolvedByClient(path, "gone").value("port"), "22");
}

TEST(SSHConfigClientCrossCheck, ValuesAreReadWithoutTheirTrailingCommentsAsTheClientReadsThem)
{
    if (QStandardPaths::findExecutable("ssh").isEmpty())
        GTEST_SKIP() << "the OpenSSH client is not installed";
    const test::TempWorkspace workspace;
    const QString path = workspace.filePath("config");
    struct Case {
        QString value;
        bool refusedByClient; // only a comment: no value
    };
    // "#x" is only a comment, so ssh sees User with no value and refuses the file. In "a#b" the
    // '#' is inside a word and is not a comment.
    const Case cases[] = { { "alice # x", false }, { "\"a b\" # x", false }, { "a#b", false }, { "#x", true },
                           { "alice\t# tab", false }, { "'a b'", false }, { "\"a b\"#x", false }, { "a # x # y", false } };
    for (const auto &[value, refusedByClient] : cases) {
        SCOPED_TRACE(value.toStdString());
        // The same value goes in both the User and HostName lines. The Host and Port lines also
        // carry trailing comments, which must not leak into the alias or the port.
        const QString text = "Host h # the alias\n  User " + value + "\n  HostName " + value + "\n  Port 2222 # x\n";
        workspace.write("config", text.toUtf8());
        const SSHConfigEntry entry = SSHConfigParser::parseDocument(text, path).entries().value(0);
        // The pattern list must stop before "# the alias".
        ASSERT_EQ(entry.patterns(), QStringList { "h" });

        const auto client = resolvedByClientIfAccepted(path, "h");
        ASSERT_EQ(client.has_value(), !refusedByClient);
        if (client) {
            EXPECT_EQ(entry.user(), client->value("user"));
            EXPECT_EQ(entry.hostName(), client->value("hostname"));
            // Field 3 is the Port line, and field 1 is the User line compared below.
            EXPECT_EQ(entry.fields().at(3).effectiveValue(), client->value("port"));
        } else {
            EXPECT_EQ(entry.user(), std::nullopt);
            // With no HostName value the entry falls back to its alias, as ssh does.
            EXPECT_EQ(entry.hostName(), "h");
        }
        // The editor still shows and writes the lines as they are.
        EXPECT_EQ(entry.fields().at(1).value, value);
    }
}
