#include "ScanSSHKnownHostView.h"

#include "common/TextRules.h"
#include "kit/AppFormTextField.h"
#include "kit/ParsedPort.h"

namespace velmora {

ScanSSHKnownHostView::ScanSSHKnownHostView(const QString &knownHostsPath, ScanAction onScan, QWidget *parent)
    : AppSheetDialog({ .title = QStringLiteral("Scan & Add Host Key"),
                       .subtitle = knownHostsPath,
                       .systemImage = QStringLiteral("network.badge.shield.half.filled"),
                       .width = sheetWidth,
                       .actionTitle = QStringLiteral("Scan & Add"),
                       .actionSymbol = QStringLiteral("plus.circle.fill"),
                       .showsBusyIndicator = true },
                     parent)
    , onScan_(std::move(onScan))
    , host_(addField(new AppFormTextField(QStringLiteral("Hostname or IP address (e.g. example.com)"))))
    , port_(addField(new AppFormTextField(QStringLiteral("Port (default 22)"))))
{
    setObjectName(QStringLiteral("scanKnownHostSheet"));
    host_->setObjectName(QStringLiteral("scanHost"));
    port_->setObjectName(QStringLiteral("scanPort"));
    port_->setText(QStringLiteral("22"));
    addSupportingText(QStringLiteral("Runs ssh-keyscan to fetch the remote server's public host keys and appends any "
                                     "new keys to known_hosts."));
    refresh();
}

bool ScanSSHKnownHostView::canSubmit() const
{
    return !text::trimmedWhitespaceAndNewlines(host_->text()).isEmpty() && parsedPort(port_->text());
}

AppSheetDialog::Operation ScanSSHKnownHostView::submitOperation()
{
    // The model trims and checks the host itself, and names it as typed in its notice.
    return [onScan = onScan_, host = host_->text(), port = *parsedPort(port_->text())] { return onScan(host, port); };
}

} // namespace velmora
