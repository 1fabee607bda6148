#include "SSHKeyFileActions.h"

#include "common/AppError.h"
#include "common/Paths.h"

#include <QFileInfo>

#include <cmath>

namespace velmora {

namespace {

Sha256Digest digestOf(const QString &text) { return sha256(text.toUtf8()); }

// "No file manager to open ~/.ssh (xdg-open: no method available for opening 'file:///…/.ssh')"
QString unavailableNotice(const QString &start, const QString &name, const QString &reason)
{
    return start + name + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')'));
}

} // namespace

SSHKeyFileActions::SSHKeyFileActions(std::shared_ptr<Clipboard> clipboard,
                                     std::shared_ptr<DesktopFileManager> fileManager,
                                     std::shared_ptr<const CallScheduler> scheduler)
    : clipboard_(std::move(clipboard))
    , fileManager_(std::move(fileManager))
    , scheduler_(std::move(scheduler))
{
}

SSHKeyFileActions::~SSHKeyFileActions() = default;

void SSHKeyFileActions::setFailureReporter(FailureReporter reporter) { reporter_ = std::move(reporter); }

void SSHKeyFileActions::report(const QString &message) const
{
    if (reporter_)
        reporter_(message);
}

void SSHKeyFileActions::reveal(const SSHKeyItem &key)
{
    QList<QUrl> files;
    for (const auto &path : { key.privateKeyPath, key.publicKeyPath }) {
        if (path)
            files << QUrl::fromLocalFile(*path);
    }
    showInFileManager(files, key.name);
}

void SSHKeyFileActions::revealFile(const QString &path)
{
    const QString file = paths::expandTilde(path);
    showInFileManager({ QUrl::fromLocalFile(file) }, QFileInfo(file).fileName());
}

void SSHKeyFileActions::showInFileManager(const QList<QUrl> &files, const QString &name)
{
    // The reporter is copied: the file manager's answer may come after these actions are gone.
    fileManager_->showItems(files, [reporter = reporter_, name](const QString &reason) {
        if (reporter)
            reporter(unavailableNotice(QStringLiteral("No file manager to show "), name, reason));
    });
}

void SSHKeyFileActions::openDirectory(const QString &path)
{
    // The reporter is copied: the opener's answer may come after these actions are gone.
    fileManager_->openFolder(QUrl::fromLocalFile(paths::expandTilde(path)), [reporter = reporter_, path](const QString &reason) {
        if (reporter)
            reporter(unavailableNotice(QStringLiteral("No file manager to open "), path, reason));
    });
}

void SSHKeyFileActions::copyFingerprint(const SSHKeyItem &key) { copyToPasteboard(key.fingerprint); }

void SSHKeyFileActions::copyToPasteboard(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    clipboard_->setMimeData(data);
}

void SSHKeyFileActions::copySensitiveToPasteboard(const QString &text, double clearAfterSeconds)
{
    pendingClear_.reset();
    secretData_.clear();
    auto *data = new QMimeData;
    data->setText(text);
    // Asks clipboard managers to keep no history of it.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    const bool clears = clearAfterSeconds > 0;
    // Watched before the clipboard takes it over, which may delete it at once.
    if (clears) {
        secretData_ = data;
        secretDigest_ = digestOf(text);
    }
    clipboard_->setMimeData(data);
    if (!clears)
        return;

    const auto delay = std::chrono::milliseconds(std::llround(std::min(clearAfterSeconds, 1.0e9) * 1000));
    // The handle stays here after it ran: destroying a timer inside its own signal is not safe.
    pendingClear_ = scheduler_->callAfter(delay, [this] { clearSecretIfStillOurs(); });
}

bool SSHKeyFileActions::holdsSecret(const QMimeData *data) const
{
    return data && digestOf(data->text()) == secretDigest_;
}

// Counting the clipboard's change signals cannot tell our copy from another program's: a Wayland
// compositor hands the focused window its own selection back, which Qt reports as a change. What
// counts is whether the clipboard is still ours and still holds the secret. Another program's
// clipboard is never read here: asking its owner for the data can block the window.
void SSHKeyFileActions::clearSecretIfStillOurs()
{
    const QMimeData *current = clipboard_->mimeData();
    const bool secretIsCurrent = secretData_ && current == secretData_;
    secretData_.clear();
    if (clipboard_->ownsClipboard()) {
        // Otherwise a later copy of ours replaced it.
        if (!holdsSecret(current))
            return;
        clipboard_->clear();
        if (!clipboard_->ownsClipboard() || !holdsSecret(clipboard_->mimeData()))
            return;
    } else if (!secretIsCurrent) {
        // Another program's copy replaced it.
        return;
    }
    // Still there, or the platform cannot say whose the clipboard is. The banner has one short line.
    report(QStringLiteral("Private key not cleared from clipboard"));
}

} // namespace velmora
