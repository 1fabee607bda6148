/*
 * Tests backup rotation for a file named config with numbered copies named config.backup.N.
 * writeState and readState turn a map from slot to contents into files and back, with slot 0
 * standing for the file itself, so each case is written as a before map and an after map. The
 * table covers limits of zero and below, a first backup, shrinking, gaps, a limit capped at 5 and
 * a missing file. A FailingFileSystem shows that a failed move halts the rotation midway.
 */
#include "FailingFileSystem.h"
#include "QtPrinters.h"
#include "TempWorkspace.h"
#include "common/NumberedBackups.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Slot index to contents; slot 0 stands for the file itself.
using BackupState = QMap<int, QByteArray>;

void writeState(const test::TempWorkspace &workspace, const BackupState &state)
{
    for (auto it = state.begin(); it != state.end(); ++it)
        workspace.write(it.key() == 0 ? "config" : "config.backup." + QString::number(it.key()), it.value());
}

BackupState readState(const test::TempWorkspace &workspace)
{
    BackupState found;
    // Only slots 0 to 7 are read, which is enough to see that slots above 5 are left alone.
    for (int index = 0; index <= 7; ++index) {
        const QString name = index == 0 ? QStringLiteral("config") : "config.backup." + QString::number(index);
        if (workspace.exists(name))
            found.insert(index, workspace.read(name));
    }
    return found;
}

} // namespace

TEST(NumberedBackups, RotatesTheNumberedBackupsUpToTheLimit)
{
    struct Case {
        const char *name;
        BackupState before;
        int limit;
        BackupState after;
    };
    // In each case every kept backup moves up one slot, slots past the limit are dropped, and slot
    // 1 becomes a copy of the file. For example, with limit 3 and five backups, b1 and b2 move to
    // slots 2 and 3, while b3, b4 and b5 disappear.
    const Case cases[] = {
        { "off", { { 0, "now" }, { 1, "b1" } }, 0, { { 0, "now" }, { 1, "b1" } } },
        { "negative is off", { { 0, "now" } }, -2, { { 0, "now" } } },
        { "first backup", { { 0, "now" } }, 2, { { 0, "now" }, { 1, "now" } } },
        { "limit 1 replaces slot 1 and drops higher ones",
          { { 0, "now" }, { 1, "b1" }, { 2, "b2" }, { 5, "b5" } }, 1, { { 0, "now" }, { 1, "now" } } },
        { "limit 3 with five state",
          { { 0, "now" }, { 1, "b1" }, { 2, "b2" }, { 3, "b3" }, { 4, "b4" }, { 5, "b5" } }, 3,
          { { 0, "now" }, { 1, "now" }, { 2, "b1" }, { 3, "b2" } } },
        { "a gap stays a gap", { { 0, "now" }, { 2, "b2" } }, 5, { { 0, "now" }, { 1, "now" }, { 3, "b2" } } },
        { "limit 7 is 5",
          { { 0, "now" }, { 1, "b1" }, { 2, "b2" }, { 3, "b3" }, { 4, "b4" }, { 5, "b5" } }, 7,
          { { 0, "now" }, { 1, "now" }, { 2, "b1" }, { 3, "b2" }, { 4, "b3" }, { 5, "b4" } } },
        { "state past 5 are never touched", { { 0, "now" }, { 6, "b6" } }, 5,
          { { 0, "now" }, { 1, "now" }, { 6, "b6" } } },
        { "no file, no backup", { { 1, "b1" } }, 3, { { 1, "b1" } } },
    };
    const FileSystem files;
    for (const Case &c : cases) {
        const test::TempWorkspace workspace;
        writeState(workspace, c.before);
        NumberedBackups::createBackupIfNeeded(files, workspace.filePath("config"), c.limit);
        EXPECT_EQ(readState(workspace), c.after) << c.name;
    }
}

TEST(NumberedBackups, AFailedStepStopsTheRotationWhereItIs)
{
    const test::TempWorkspace workspace;
    writeState(workspace, { { 0, "now" }, { 1, "b1" }, { 2, "b2" } });
    test::FailingFileSystem files;
    // Only the move out of config.backup.1 is made to fail, so the throw lands partway through the
    // rotation.
    files.failingMovesFrom.insert(workspace.filePath("config.backup.1"));

    EXPECT_THROW(NumberedBackups::createBackupIfNeeded(files, workspace.filePath("config"), 3), FileSystemError);
    // Slot 2 had already moved on; no new copy was made.
    EXPECT_EQ(readState(workspace), (BackupState { { 0, "now" }, { 1, "b1" }, { 3, "b2" } }));
}
