#include "settings/QFileDialogFileChooser.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace velmora {

QFileDialog *QFileDialogFileChooser::makeDialog(QWidget *parent, const FileChoice &choice)
{
    auto *dialog = new QFileDialog(parent, choice.title, choice.startDirectory);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's dialog lists hidden entries when asked to; a desktop's own dialog may not.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, choice.prompt);
    dialog->resize(760, 480);
    // Qt's dialog leaves the size, type and date columns too narrow for their texts and the
    // space after them empty: they take what their texts need, the name the rest.
    if (auto *details = dialog->findChild<QTreeView *>()) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (choice.kind == FileChoice::Kind::directory) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    return dialog;
}

void QFileDialogFileChooser::choose(QWidget *parent, const FileChoice &choice, Chosen chosen)
{
    QFileDialog *dialog = makeDialog(parent, choice);
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        const QStringList paths = dialog->selectedFiles();
        if (!paths.isEmpty())
            chosen(paths.first());
    });
    dialog->open();
}

} // namespace velmora
