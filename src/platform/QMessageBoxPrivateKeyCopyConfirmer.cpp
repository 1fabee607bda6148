#include "QMessageBoxPrivateKeyCopyConfirmer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace velmora {

bool QMessageBoxPrivateKeyCopyConfirmer::confirmCopy(const QString &keyName)
{
    suppress_ = false;

    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Copy private key to clipboard?"),
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        keyName + QStringLiteral(" will be placed in the system clipboard. Any app with clipboard access can read it."));
    // A file name is not markup.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton *copy = box.addButton(QStringLiteral("Copy"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(copy);
    auto *dontAskAgain = new QCheckBox(QStringLiteral("Don't ask again until app restarts"));
    box.setCheckBox(dontAskAgain);

    box.exec();

    const bool allowed = box.clickedButton() == copy;
    suppress_ = allowed && dontAskAgain->isChecked();
    return allowed;
}

} // namespace velmora
