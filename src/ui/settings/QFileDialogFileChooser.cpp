#include "settings/QFileDialogFileChooser.h"

#include <QFileDialog>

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
    // Qt's own default is too narrow for the size and type columns.
    dialog->resize(760, 480);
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
