#pragma once

#include "SSHKeyTargetSheet.h"

#include <QCoroTask>

#include <functional>

namespace velmora {

// The sheet that opens a terminal connecting to a server with a key's private key.
class ConnectWithSSHKeyView : public SSHKeyTargetSheet {
    Q_OBJECT

public:
    using OnConnect = std::function<QCoro::Task<void>(SSHRemoteDestination destination)>;

    ConnectWithSSHKeyView(const SSHKeyItem &key, const QString &configDisplayPath, OnConnect onConnect,
                          QWidget *parent = nullptr);

protected:
    [[nodiscard]] Operation submitOperation() override;

private:
    OnConnect onConnect_;
};

} // namespace velmora
