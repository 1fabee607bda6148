/*
 * Tests AppPreferences against an in-memory store and a JSON file store. One table of read cases
 * pairs a stored value, or its absence, with the value the matching getter must return. That table
 * runs through both stores, so the type and range rules hold whether a value came from the app or
 * from a hand-edited file. Separate cases check that setters normalise a value before storing it
 * and store it under the proper variant type. The remaining tests cover values outliving one
 * preferences object, a write seen at once through a second store on the same file, and a
 * malformed file reading as defaults.
 */
#include "AppPreferences.h"
#include "MemorySettingsStore.h"
#include "SettingsStore.h"

#include "QtPrinters.h"
#include "TempWorkspace.h"
#include "common/Paths.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Every setting read back as a plain value, the indentation as its number of spaces.
QVariant readSetting(const AppPreferences &preferences, const QString &key)
{
    // Dispatches by key to the one getter that reads it. An unknown key records a test failure and
    // returns an invalid QVariant, so a misspelt key in a case table fails loudly instead of
    // comparing against nothing.
    if (key == "sshDirectoryPath")
        return preferences.sshDirectoryPath();
    if (key == "sshKeygenPath")
        return preferences.sshKeygenPath();
    if (key == "hostPropertyIndentation")
        return rawValue(preferences.hostPropertyIndentation());
    if (key == "configBackupLimit")
        return preferences.configBackupLimit();
    if (key == "isReadOnlyModeEnabled")
        return preferences.isReadOnlyModeEnabled();
    if (key == "isMinimizeToMenuBarEnabled")
        return preferences.isMinimizeToMenuBarEnabled();
    if (key == "clipboardClearSeconds")
        return preferences.clipboardClearSeconds();
    if (key == "confirmPrivateKeyCopy")
        return preferences.confirmPrivateKeyCopy();
    ADD_FAILURE() << "unknown key " << key.toStdString();
    return {};
}

QString describe(const QVariant &value)
{
    // Used only in failure messages, so each failing row can be told apart: an int 42 reads as
    // "int 42", and an absent value reads as "nothing".
    return value.isValid() ? QString("%1 %2").arg(value.typeName(), value.toString()) : QString("nothing");
}

// One row of the read table: the key, what sits in the store (invalid means the key is left out)
// and what the getter must then return.
struct ReadCase {
    QString key;
    QVariant stored; // invalid: nothing stored
    QVariant expected;
};

// Builds the read table shared by the in-memory and the JSON test, so both stores are held to
// exactly the same expectations.
std::vector<ReadCase> readCases()
{
    // Looked up once so every expected path is built from the same home directory the preferences
    // expand "~" against.
    const QString home = paths::homeDirectory();
    // Rules the rows pin down. Paths fall back to their default when empty, blank or not a string;
    // they are trimmed, "~" is expanded, and a trailing slash and "." segments are dropped.
    // Indentation accepts only 2 or 4, and 2.0 counts as 2. The backup limit is clamped to 0..5,
    // so 12 and 2^40 give 5 and -2 gives 0. Booleans count only a real bool, so "true" and 1 read
    // as false. Clipboard seconds keep 0, 30, 120 and 300, and 45, 30.5 or -30 give 60.
    return {
        { "sshDirectoryPath", {}, home + "/.ssh" },
        { "sshDirectoryPath", "", home + "/.ssh" },
        { "sshDirectoryPath", " ~/keys/ ", home + "/keys" },
        { "sshDirectoryPath", "/srv/./ssh", "/srv/ssh" },
        { "sshDirectoryPath", 42, home + "/.ssh" },
        { "sshKeygenPath", {}, "/usr/bin/ssh-keygen" },
        { "sshKeygenPath", "", "/usr/bin/ssh-keygen" },
        { "sshKeygenPath", " \t ", "/usr/bin/ssh-keygen" },
        { "sshKeygenPath", "~/bin/ssh-keygen", home + "/bin/ssh-keygen" },
        { "sshKeygenPath", true, "/usr/bin/ssh-keygen" },
        { "hostPropertyIndentation", {}, 4 },
        { "hostPropertyIndentation", 2, 2 },
        { "hostPropertyIndentation", 4, 4 },
        { "hostPropertyIndentation", 3, 4 },
        { "hostPropertyIndentation", 0, 4 },
        { "hostPropertyIndentation", "2", 4 },
        { "hostPropertyIndentation", 2.0, 2 },
        { "configBackupLimit", {}, 0 },
        { "configBackupLimit", 3, 3 },
        { "configBackupLimit", 12, 5 },
        { "configBackupLimit", -2, 0 },
        { "configBackupLimit", qint64(1) << 40, 5 },
        { "configBackupLimit", "3", 0 },
        { "configBackupLimit", true, 0 },
        { "isReadOnlyModeEnabled", {}, false },
        { "isReadOnlyModeEnabled", true, true },
        { "isReadOnlyModeEnabled", "true", false },
        { "isReadOnlyModeEnabled", 1, false },
        { "isMinimizeToMenuBarEnabled", {}, false },
        { "isMinimizeToMenuBarEnabled", true, true },
        { "clipboardClearSeconds", {}, 60 },
        { "clipboardClearSeconds", 0, 0 },
        { "clipboardClearSeconds", 30, 30 },
        { "clipboardClearSeconds", 300, 300 },
        { "clipboardClearSeconds", 45, 60 },
        { "clipboardClearSeconds", -30, 60 },
        { "clipboardClearSeconds", "30", 60 },
        { "clipboardClearSeconds", 120.0, 120 },
        { "clipboardClearSeconds", 30.5, 60 },
        { "clipboardClearSeconds", false, 60 },
        { "confirmPrivateKeyCopy", {}, true },
        { "confirmPrivateKeyCopy", false, false },
        { "confirmPrivateKeyCopy", true, true },
        { "confirmPrivateKeyCopy", "no", true },
        { "confirmPrivateKeyCopy", 0, true },
    };
}

} // namespace

TEST(AppPreferences, ReadsStoredValuesOfTheSettingsTypeAndDefaultsEverythingElse)
{
    // Each row gets a new store and preferences object, so no value from an earlier row can leak
    // into a later one.
    for (const ReadCase &c : readCases()) {
        auto store = std::make_shared<test::MemorySettingsStore>();
        // An invalid stored value means the key is left out of the store entirely, which is how
        // the "nothing stored" default is exercised.
        if (c.stored.isValid())
            store->values.insert(c.key, c.stored);
        EXPECT_EQ(readSetting(AppPreferences(store), c.key), c.expected)
            << c.key.toStdString() << " stored as " << describe(c.stored).toStdString();
    }
}

TEST(AppPreferences, ReadsTheSameFromAJsonFileWrittenByHand)
{
    // The file as another run, or the user, left it: the type rules hold for what JSON says.
    for (const ReadCase &c : readCases()) {
        // A fresh temporary folder per row, so each row's file holds only that row's key.
        const test::TempWorkspace folder;
        QJsonObject object;
        if (c.stored.isValid())
            object.insert(c.key, QJsonValue::fromVariant(c.stored));
        const QString path = folder.write("settings.json", QJsonDocument(object).toJson());
        // The store reads the file just written, so the getter's type checks run on JSON values
        // rather than on the original variants.
        EXPECT_EQ(readSetting(AppPreferences(std::make_shared<JsonSettingsStore>(path)), c.key), c.expected)
            << c.key.toStdString() << " stored as " << describe(c.stored).toStdString();
    }
}

TEST(AppPreferences, NormalisesValuesBeforeStoringThem)
{
    const QString home = paths::homeDirectory();
    // One store and one preferences object are shared by all write cases. Each case inspects only
    // its own key, so a later write cannot hide an earlier case's result.
    auto store = std::make_shared<test::MemorySettingsStore>();
    AppPreferences preferences(store);

    struct WriteCase {
        std::function<void()> write;
        QString key;
        QVariant stored;
    };
    // Setters apply the same rules as getters before anything reaches the store. An empty path is
    // stored as the explicit default rather than removed. (2^32)+30 gives 60: cut to 32 bits it
    // would be 30, an accepted value, so the case proves the whole 64-bit number is judged.
    const WriteCase cases[] = {
        { [&] { preferences.setSSHDirectoryPath(" ~/keys/ "); }, "sshDirectoryPath", home + "/keys" },
        { [&] { preferences.setSSHDirectoryPath(""); }, "sshDirectoryPath", home + "/.ssh" },
        { [&] { preferences.setSSHKeygenPath(""); }, "sshKeygenPath", "/usr/bin/ssh-keygen" },
        { [&] { preferences.setSSHKeygenPath("~/bin/../bin/ssh-keygen "); }, "sshKeygenPath", home + "/bin/ssh-keygen" },
        { [&] { preferences.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::twoSpaces); },
          "hostPropertyIndentation", 2 },
        { [&] { preferences.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::fourSpaces); },
          "hostPropertyIndentation", 4 },
        { [&] { preferences.setConfigBackupLimit(7); }, "configBackupLimit", 5 },
        { [&] { preferences.setConfigBackupLimit(-1); }, "configBackupLimit", 0 },
        { [&] { preferences.setConfigBackupLimit(2); }, "configBackupLimit", 2 },
        { [&] { preferences.setClipboardClearSeconds(45); }, "clipboardClearSeconds", 60 },
        { [&] { preferences.setClipboardClearSeconds((qint64(1) << 32) + 30); }, "clipboardClearSeconds", 60 },
        { [&] { preferences.setClipboardClearSeconds(0); }, "clipboardClearSeconds", 0 },
        { [&] { preferences.setClipboardClearSeconds(120); }, "clipboardClearSeconds", 120 },
        { [&] { preferences.setConfirmPrivateKeyCopy(false); }, "confirmPrivateKeyCopy", false },
        { [&] { preferences.setReadOnlyModeEnabled(true); }, "isReadOnlyModeEnabled", true },
        { [&] { preferences.setMinimizeToMenuBarEnabled(true); }, "isMinimizeToMenuBarEnabled", true },
    };
    for (const WriteCase &c : cases) {
        c.write();
        // value() yields an invalid QVariant for a missing key, so a setter that wrote nothing
        // fails the comparison.
        const QVariant stored = store->values.value(c.key);
        EXPECT_EQ(stored, c.stored) << c.key.toStdString() << ": " << describe(stored).toStdString();
        // QVariant equality can treat numerically equal values of different types as equal, so the
        // stored type is compared separately. That keeps a setter from storing 2 as a double, or
        // as a string, without being noticed.
        EXPECT_EQ(stored.typeId(), c.stored.typeId()) << c.key.toStdString();
    }
}

TEST(AppPreferences, ValuesSurviveARestartWithTheirTypes)
{
    const test::TempWorkspace folder;
    // A nested path below the temporary folder, where the store's file is expected to appear.
    const QString path = folder.filePath("velmora/settings.json");
    {
        // The preferences and their store are destroyed at the end of this block, so everything
        // below reads only what reached the file.
        AppPreferences preferences(std::make_shared<JsonSettingsStore>(path));
        preferences.setSSHDirectoryPath("/srv/ssh");
        preferences.setHostPropertyIndentation(SSHConfigHostPropertyIndentation::twoSpaces);
        preferences.setConfigBackupLimit(3);
        preferences.setReadOnlyModeEnabled(true);
        preferences.setClipboardClearSeconds(30);
        preferences.setConfirmPrivateKeyCopy(false);
    }

    // Written at once, as JSON numbers and Booleans rather than texts.
    const QJsonObject file = QJsonDocument::fromJson(folder.read("velmora/settings.json")).object();
    // QJsonValue reports every JSON number as a double, so this check is what a stored integer
    // passes.
    EXPECT_TRUE(file.value("clipboardClearSeconds").isDouble());
    EXPECT_TRUE(file.value("confirmPrivateKeyCopy").isBool());
    EXPECT_TRUE(file.value("sshDirectoryPath").isString());

    // A new store on the same path, standing for the next launch of the app.
    const AppPreferences fresh(std::make_shared<JsonSettingsStore>(path));
    EXPECT_EQ(fresh.sshDirectoryPath(), "/srv/ssh");
    EXPECT_EQ(fresh.hostPropertyIndentation(), SSHConfigHostPropertyIndentation::twoSpaces);
    EXPECT_EQ(fresh.configBackupLimit(), 3);
    EXPECT_TRUE(fresh.isReadOnlyModeEnabled());
    // Never set above, so it must come back as its default and not as some value left over from
    // the other writes.
    EXPECT_FALSE(fresh.isMinimizeToMenuBarEnabled());
    EXPECT_EQ(fresh.clipboardClearSeconds(), 30);
    EXPECT_FALSE(fresh.confirmPrivateKeyCopy());
}

TEST(AppPreferences, AWriteThroughOneStoreIsSeenThroughAnotherAtOnce)
{
    const test::TempWorkspace folder;
    const QString path = folder.filePath("settings.json");
    // Both stores are built before any write, so the second cannot have picked up the 300 at
    // construction.
    AppPreferences first(std::make_shared<JsonSettingsStore>(path));
    const AppPreferences second(std::make_shared<JsonSettingsStore>(path));
    // The second store reads the default first; it must still see the first store's later write.
    EXPECT_EQ(second.clipboardClearSeconds(), 60);
    first.setClipboardClearSeconds(300);
    EXPECT_EQ(second.clipboardClearSeconds(), 300);
}

TEST(AppPreferences, AnUnreadableSettingsFileReadsAsDefaults)
{
    const test::TempWorkspace folder;
    // The JSON is cut off after the first member. The expected 0 shows that a file that fails to
    // parse is ignored as a whole, and its readable configBackupLimit of 3 is not kept.
    const QString path = folder.write("settings.json", "{ \"configBackupLimit\": 3, ");
    AppPreferences preferences(std::make_shared<JsonSettingsStore>(path));
    EXPECT_EQ(preferences.configBackupLimit(), 0);
    EXPECT_TRUE(preferences.confirmPrivateKeyCopy());
}
