/*
 * Opens a terminal session to a target using the given key. The SSHKeyTargetSheet base supplies
 * the target fields, and submitOperation turns them into the destination handed to onConnect.
 */
#include "ConnectWithSSHKeyView.h"

namespace velmora {

ConnectWithSSHKeyView::ConnectWithSSHKeyView(const SSHKeyItem &key, const QString &configDisplayPath,
                                             OnConnect onConnect, QWidget *parent)
    : SSHKeyTargetSheet({ .title = QStringLiteral("Connect in Terminal"),
                          .subtitle = QStringLiteral("Using key: ") + key.name,
                          .systemImage = QStringLiteral("terminal"),
                          .width = 480,
                          .actionTitle = QStringLiteral("Connect in Terminal"),
                          .actionSymbol = QStringLiteral("terminal"),
                          .showsBusyIndicator = true },
                        key, false, configDisplayPath, parent)
    , onConnect_(std::move(onConnect))
{
    setObjectName(QStringLiteral("connectWithKeySheet"));
}

AppSheetDialog::Operation ConnectWithSSHKeyView::submitOperation()
{
    // target() is read once at the press and copied. destination() is called on that copy only
    // when the operation runs.
    return [onConnect = onConnect_, to = target()] { return onConnect(to.destination()); };
}

} // namespace velmora
