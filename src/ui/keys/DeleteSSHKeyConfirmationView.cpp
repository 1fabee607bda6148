/*
 * Confirms the deletion of a key's files. deleteTexts picks the title, description and button
 * label by the key kind, and the body lists each path that pathsToDelete returns, one selectable
 * row per file. The button is destructive-toned. onDelete takes no arguments, so the list only
 * informs the user; it does not tell onDelete which files to remove.
 */
#include "DeleteSSHKeyConfirmationView.h"

#include "kit/text/SelectableTextBlock.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace velmora {

namespace {

struct DeleteTexts {
    QString title;
    QString description;
    QString actionTitle;
};

DeleteTexts deleteTexts(SSHKeyKind kind)
{
    switch (kind) {
    case SSHKeyKind::completePair:
        return { QStringLiteral("Delete Keys"),
                 QStringLiteral("This action permanently removes both key files from disk."),
                 QStringLiteral("Delete Both") };
    case SSHKeyKind::privateKey:
        return { QStringLiteral("Delete Key"),
                 QStringLiteral("This action permanently removes the private key file from disk."),
                 QStringLiteral("Delete") };
    case SSHKeyKind::publicKey:
        return { QStringLiteral("Delete Key"),
                 QStringLiteral("This action permanently removes the public key file from disk."),
                 QStringLiteral("Delete") };
    }
    // Each case returns, so this is reached only if kind holds a value outside the three listed.
    // It keeps the function from falling off its end.
    Q_UNREACHABLE();
}

} // namespace

// deleteTexts reads key.kind from the parameter before key is moved into key_. The base is built
// first, so the parameter is still whole at that point.
DeleteSSHKeyConfirmationView::DeleteSSHKeyConfirmationView(SSHKeyItem key, OnDelete onDelete, QWidget *parent)
    : AppSheetDialog({ .title = deleteTexts(key.kind).title,
                       .subtitle = key.name,
                       .systemImage = QStringLiteral("trash"),
                       .width = 460,
                       .actionTitle = deleteTexts(key.kind).actionTitle,
                       .actionTone = AppButtonTone::destructive },
                     parent)
    , key_(std::move(key))
    , onDelete_(std::move(onDelete))
{
    setObjectName(QStringLiteral("deleteKeySheet"));
    addSupportingText(deleteTexts(key_.kind).description);

    auto *paths = new QWidget;
    paths->setObjectName(QStringLiteral("pathList"));
    auto *rows = new QVBoxLayout(paths);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // A pair with neither path set gives an empty list, and the sheet then shows no path rows.
    for (const QString &path : pathsToDelete(key_)) {
        auto *block = new SelectableTextBlock(path);
        block->setObjectName(QStringLiteral("pathRow"));
        block->textEdit()->setObjectName(QStringLiteral("pathText"));
        rows->addWidget(block);
    }
    addContent(paths);
}

QStringList DeleteSSHKeyConfirmationView::pathsToDelete(const SSHKeyItem &key)
{
    if (key.kind != SSHKeyKind::completePair)
        return { key.filePath };
    QStringList paths;
    // The private path comes first, then the public one, each only when it is set. A pair missing
    // one path lists just the other.
    if (key.privateKeyPath)
        paths.append(*key.privateKeyPath);
    if (key.publicKeyPath)
        paths.append(*key.publicKeyPath);
    return paths;
}

AppSheetDialog::Operation DeleteSSHKeyConfirmationView::submitOperation()
{
    return [onDelete = onDelete_] { return onDelete(); };
}

} // namespace velmora
