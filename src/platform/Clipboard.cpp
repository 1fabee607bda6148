/*
 * Forwards each call to a QClipboard in its Clipboard mode; once the QPointer is null, calls do
 * nothing, read null or report no ownership.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QMimeData>

namespace velmora {

SystemClipboard::SystemClipboard(QClipboard *clipboard)
    : clipboard_(clipboard)
{
}

void SystemClipboard::setMimeData(QMimeData *data)
{
    // With no clipboard left, the handed-over data is deleted here.
    if (clipboard_)
        clipboard_->setMimeData(data, QClipboard::Clipboard);
    else
        delete data;
}

const QMimeData *SystemClipboard::mimeData() const
{
    return clipboard_ ? clipboard_->mimeData(QClipboard::Clipboard) : nullptr;
}

bool SystemClipboard::ownsClipboard() const { return clipboard_ && clipboard_->ownsClipboard(); }

void SystemClipboard::clear()
{
    if (clipboard_)
        clipboard_->clear(QClipboard::Clipboard);
}

} // namespace velmora
