#include "settings/QFileDialogFileChooser.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QHeaderView>
#include <QTreeView>

namespace velmora {

namespace {

// Qt's dialog has no place for a message: its grid moves down a row to make one at the top.
void showMessage(QFileDialog *dialog, const QString &message)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    if (!grid || message.isEmpty())
        return;
    struct Placed {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> items;
    while (grid->count() > 0) {
        Placed placed {};
        grid->getItemPosition(0, &placed.row, &placed.column, &placed.rowSpan, &placed.columnSpan);
        placed.item = grid->takeAt(0);
        items.append(placed);
    }
    const int columns = grid->columnCount();
    for (int row = grid->rowCount() - 1; row >= 0; --row)
        grid->setRowStretch(row + 1, grid->rowStretch(row));
    grid->setRowStretch(0, 0);
    for (const Placed &placed : items)
        grid->addItem(placed.item, placed.row + 1, placed.column, placed.rowSpan, placed.columnSpan);
    auto *label = new QLabel(message, dialog);
    label->setObjectName(QStringLiteral("fileChoiceMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, columns);
}

} // namespace

QFileDialog *QFileDialogFileChooser::makeDialog(QWidget *parent, const FileChoice &choice)
{
    auto *dialog = new QFileDialog(parent, choice.title, choice.startDirectory);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's dialog lists hidden entries when asked to; a desktop's own dialog may not.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, choice.prompt);
    showMessage(dialog, choice.message);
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
