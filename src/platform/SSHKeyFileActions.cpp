#include "SSHKeyFileActions.h"

#include "common/Paths.h"

#include <QClipboard>
#include <QMimeData>

#include <cmath>

namespace velmora {

SSHKeyFileActions::SSHKeyFileActions(QClipboard *clipboard, std::shared_ptr<DesktopFileManager> fileManager,
                                     std::shared_ptr<const CallScheduler> scheduler)
    : clipboard_(clipboard)
    , fileManager_(std::move(fileManager))
    , scheduler_(std::move(scheduler))
{
    QObject::connect(clipboard, &QClipboard::changed, &clipboardWatch_, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++clipboardChanges_;
    });
}

SSHKeyFileActions::~SSHKeyFileActions() = default;

void SSHKeyFileActions::reveal(const SSHKeyItem &key)
{
    QList<QUrl> files;
    for (const auto &path : { key.privateKeyPath, key.publicKeyPath }) {
        if (path)
            files << QUrl::fromLocalFile(*path);
    }
    fileManager_->showItems(files);
}

void SSHKeyFileActions::revealFile(const QString &path)
{
    fileManager_->showItems({ QUrl::fromLocalFile(paths::expandTilde(path)) });
}

void SSHKeyFileActions::openDirectory(const QString &path)
{
    fileManager_->openFolder(QUrl::fromLocalFile(paths::expandTilde(path)));
}

void SSHKeyFileActions::copyFingerprint(const SSHKeyItem &key) { copyToPasteboard(key.fingerprint); }

void SSHKeyFileActions::copyToPasteboard(const QString &text)
{
    if (clipboard_)
        clipboard_->setText(text, QClipboard::Clipboard);
}

void SSHKeyFileActions::copySensitiveToPasteboard(const QString &text, double clearAfterSeconds)
{
    if (!clipboard_)
        return;
    auto *data = new QMimeData;
    data->setText(text);
    // Asks clipboard managers to keep no history of it.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard_->setMimeData(data, QClipboard::Clipboard);
    const quint64 copied = clipboardChanges_;

    pendingClear_.reset();
    if (!(clearAfterSeconds > 0))
        return;
    const auto delay = std::chrono::milliseconds(std::llround(std::min(clearAfterSeconds, 1.0e9) * 1000));
    // The handle stays here after it ran: destroying a timer inside its own signal is not safe.
    pendingClear_ = scheduler_->callAfter(delay, [this, copied] {
        if (clipboard_ && clipboardChanges_ == copied)
            clipboard_->clear(QClipboard::Clipboard);
    });
}

} // namespace velmora
