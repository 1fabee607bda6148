/*
 * Implements a two-step sheet: the default button first runs the scan action for the typed host
 * and port, then, once keys are shown, runs the add action for exactly those keys and closes.
 * found_ holds the host and keys on display and decides which step submitOperation builds.
 * scanning_ holds the result of a scan in flight until submitSucceeded moves it into found_. Any
 * edit of the host or port clears found_, which turns the button back into Scan.
 */
#include "ScanSSHKnownHostView.h"

#include "common/TextRules.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/forms/PortFormField.h"
#include "kit/text/SelectableTextBlock.h"

#include <QLabel>

#include <algorithm>

namespace velmora {

namespace {

const QString scanTitle = QStringLiteral("Scan");
const QString scanSymbol = QStringLiteral("magnifyingglass");
const QString addTitle = QStringLiteral("Add");
const QString addSymbol = QStringLiteral("plus.circle.fill");

// A plain function, not a coroutine lambda: its parameters live in its own frame.
QCoro::Task<void> scanInto(QCoro::Task<QList<SSHScannedHostKey>> scan, std::shared_ptr<QList<SSHScannedHostKey>> keys)
{
    *keys = co_await std::move(scan);
}

} // namespace

ScanSSHKnownHostView::ScanSSHKnownHostView(const QString &knownHostsPath, ScanAction onScan, AddAction onAdd,
                                           QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Scan & Add Host Key"),
                       .subtitle = knownHostsPath,
                       .systemImage = QStringLiteral("network.badge.shield.half.filled"),
                       .width = sheetWidth,
                       .actionTitle = scanTitle,
                       .actionSymbol = scanSymbol,
                       .showsBusyIndicator = true },
                     parent)
    , onScan_(std::move(onScan))
    , onAdd_(std::move(onAdd))
    , host_(addField(new AppFormTextField(QStringLiteral("Hostname or IP address (e.g. example.com)"))))
    , port_(addField(new PortFormField(QStringLiteral("scanPort"), QStringLiteral("Port (default 22)"))))
{
    setObjectName(QStringLiteral("scanKnownHostSheet"));
    host_->setObjectName(QStringLiteral("scanHost"));
    // The port is preset before the edit handlers are connected, so the preset clears nothing.
    port_->setText(QStringLiteral("22"));
    addSupportingText(QStringLiteral("Runs ssh-keyscan to fetch the remote server's public host keys and shows their "
                                     "fingerprints. Nothing is added to known_hosts until you confirm."));
    foundKeysHeading_ = addSupportingText(
        QStringLiteral("Check these fingerprints against the server's own before you add its keys:"));
    foundKeysHeading_->setObjectName(QStringLiteral("scannedKeysHeading"));
    foundKeysBlock_ = new SelectableTextBlock({}, FontRole::subheadline);
    foundKeysBlock_->setObjectName(QStringLiteral("scannedKeys"));
    addContent(foundKeysBlock_);
    // Starts in the scan step, with the heading and key block hidden and the button titled Scan.
    showFound(std::nullopt);
    for (AppFormTextField *field : { host_, port_->textField() })
        connect(field, &AppFormTextField::textEdited, this, [this] { showFound(std::nullopt); });
    refresh();
}

// Pads each type to the longest one so the fingerprints line up; e.g. types ED25519 and RSA give a
// width of 7, so RSA becomes RSA plus four spaces, then two more spaces and its fingerprint. An
// empty list gives an empty string.
QString ScanSSHKnownHostView::foundKeysText(const QList<SSHScannedHostKey> &keys)
{
    qsizetype typeWidth = 0;
    for (const SSHScannedHostKey &key : keys)
        typeWidth = std::max(typeWidth, key.displayKeyType.size());
    QStringList lines;
    for (const SSHScannedHostKey &key : keys)
        lines.append(key.displayKeyType.leftJustified(typeWidth) + QStringLiteral("  ") + key.fingerprint);
    return lines.join(QLatin1Char('\n'));
}

bool ScanSSHKnownHostView::canSubmit() const
{
    // The host must contain something besides whitespace and newlines, and port() must hold a
    // value.
    return !text::trimmedWhitespaceAndNewlines(host_->text()).isEmpty() && port_->port();
}

AppSheetDialog::Operation ScanSSHKnownHostView::submitOperation()
{
    // With keys shown, submitting adds them; the host and keys are copied into the operation, so
    // later edits cannot change what is added.
    if (found_)
        return [onAdd = onAdd_, host = found_->host, keys = found_->keys] { return onAdd(host, keys); };
    // The model trims and checks the host itself, and names it as typed in its notice.
    scanning_ = std::make_shared<Found>(Found { host_->text(), {} });
    // An aliasing shared_ptr: it points at scanning_->keys but shares ownership of the whole
    // Found, so the coroutine's write stays valid even after scanning_ is reset or replaced by a
    // new scan.
    const auto keys = std::shared_ptr<QList<SSHScannedHostKey>>(scanning_, &scanning_->keys);
    // The host text and port are copied as they are at submit time.
    return [onScan = onScan_, host = host_->text(), port = *port_->port(), keys] {
        return scanInto(onScan(host, port), keys);
    };
}

void ScanSSHKnownHostView::submitSucceeded()
{
    // A successful add ends the sheet.
    if (found_) {
        accept();
        return;
    }
    // std::exchange hands the scan result to showFound and leaves scanning_ empty; its host is the
    // text from submit time, not the current field text.
    showFound(*std::exchange(scanning_, nullptr));
    // Unlike the add step, this step does not call accept(), so the sheet stays open for Add.
    controller()->endSuccessfulStep();
}

// found_ is set only here, together with everything that depends on it, so the shown keys, the
// heading and the button title agree.
void ScanSSHKnownHostView::showFound(std::optional<Found> found)
{
    found_ = std::move(found);
    foundKeysBlock_->setText(found_ ? foundKeysText(found_->keys) : QString());
    foundKeysHeading_->setVisible(found_.has_value());
    foundKeysBlock_->setVisible(found_.has_value());
    defaultButton()->setTitle(found_ ? addTitle : scanTitle);
    defaultButton()->setSystemImage(found_ ? addSymbol : scanSymbol);
}

} // namespace velmora
