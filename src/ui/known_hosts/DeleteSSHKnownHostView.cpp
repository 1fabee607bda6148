/*
 * Builds the confirmation sheet for removing one known_hosts line: the constructor fills the sheet
 * settings with the entry's host and line number, keeps the delete operation to hand back as the
 * sheet's submit operation, and adds the explanation below the title.
 */
#include "DeleteSSHKnownHostView.h"

namespace velmora {

DeleteSSHKnownHostView::DeleteSSHKnownHostView(const SSHKnownHostEntry &entry, Operation onDelete, QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Remove Known Host Entry"),
                       .subtitle = entry.displayHost() + QStringLiteral(" (Line %1)").arg(entry.lineNumber()),
                       .systemImage = QStringLiteral("trash"),
                       .width = sheetWidth,
                       .actionTitle = QStringLiteral("Remove Entry"),
                       .actionSymbol = QStringLiteral("trash"),
                       .actionTone = AppButtonTone::destructive,
                       .showsBusyIndicator = true },
                     parent)
    , onDelete_(std::move(onDelete))
{
    setObjectName(QStringLiteral("deleteKnownHostSheet"));
    addSupportingText(explanation(entry));
}

QString DeleteSSHKnownHostView::explanation(const SSHKnownHostEntry &entry)
{
    // The line number is made a string first so that all three values fill %1 to %3 in one
    // multi-argument arg call.
    return QStringLiteral("This removes line %1 (%2 \u2014 %3) from known_hosts so SSH can accept a new host key on "
                          "next connection.")
        .arg(QString::number(entry.lineNumber()), entry.displayKeyType(), entry.fingerprint());
}

} // namespace velmora
