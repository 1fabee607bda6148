/*
 * Builds the confirmation sheet for removing one Host block. It is titled with the entry's
 * effective host and has a destructive action button and a busy indicator. Submitting hands the
 * stored onDelete operation to the sheet unchanged.
 */
#include "DeleteSSHConfigHostView.h"

namespace velmora {

DeleteSSHConfigHostView::DeleteSSHConfigHostView(const SSHConfigEntry &entry, Operation onDelete, QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Delete Host Entry"),
                       .subtitle = entry.effectiveHost(),
                       .systemImage = QStringLiteral("trash"),
                       .width = sheetWidth,
                       .actionTitle = QStringLiteral("Delete Entry"),
                       .actionSymbol = QStringLiteral("trash"),
                       .actionTone = AppButtonTone::destructive,
                       .showsBusyIndicator = true },
                     parent)
    , onDelete_(std::move(onDelete))
{
    setObjectName(QStringLiteral("deleteConfigHostSheet"));
    // This tells the user the rest of the config file stays as it is.
    addSupportingText(QStringLiteral("Only the selected Host block will be removed from the SSH config file."));
}

} // namespace velmora
