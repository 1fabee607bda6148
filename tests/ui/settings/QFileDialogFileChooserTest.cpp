/*
 * Checks that QFileDialogFileChooser::makeDialog builds, for a directory choice and a file choice,
 * a hidden Qt-drawn dialog under the given parent that deletes itself on close. The dialog must be
 * read-only, show hidden entries, and carry the choice's title, accept label, message and start
 * folder. Its detail view must stretch the name column. The dialog is only built, never shown, so
 * no user input is needed.
 */
#include "settings/QFileDialogFileChooser.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

TEST(QFileDialogFileChooser, OpensQtsOwnDialogShowingHiddenEntriesAndMakingNothing)
{
    struct Case {
        FileChoice::Kind kind;
        QFileDialog::FileMode mode;
        bool directoriesOnly;
    };
    const Case cases[] = {
        { FileChoice::Kind::directory, QFileDialog::Directory, true },
        { FileChoice::Kind::file, QFileDialog::ExistingFile, false },
    };
    QTemporaryDir start;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        // A fresh parent for each case; destroying it at the end of the iteration also deletes the
        // unshown dialog, its Qt child.
        const auto parent = std::make_unique<QWidget>();
        // Fields in order: kind, title, message, accept label and start directory, each read back
        // below.
        const FileChoice choice { c.kind, "Choose Something", "Pick something to use.", "Use It", start.path() };

        QFileDialog *dialog = QFileDialogFileChooser::makeDialog(parent.get(), choice);

        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->parentWidget(), parent.get());
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly)) << "no new folders";
        EXPECT_TRUE(dialog->filter().testFlag(QDir::Hidden)) << "~/.ssh is hidden";
        EXPECT_EQ(dialog->fileMode(), c.mode);
        EXPECT_EQ(dialog->testOption(QFileDialog::ShowDirsOnly), c.directoriesOnly);
        // Accepts either no filter or Qt's catch-all one, so no file type is hidden.
        EXPECT_TRUE(dialog->nameFilters().isEmpty() || dialog->nameFilters() == QStringList { "All Files (*)" });
        EXPECT_EQ(dialog->windowTitle(), "Choose Something");
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Use It");
        auto *message = dialog->findChild<QLabel *>("fileChoiceMessage");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), "Pick something to use.");
        EXPECT_TRUE(message->isVisibleTo(dialog));
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(start.path()).absolutePath());
        // The detail columns are wide enough for their texts, the name takes the rest.
        auto *details = dialog->findChild<QTreeView *>();
        ASSERT_NE(details, nullptr);
        const QHeaderView *header = details->header();
        // The file system model's four columns are name, size, type and date modified.
        ASSERT_EQ(header->count(), 4);
        EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
    }
}
