#pragma once

#include "keys/KeyTypes.h"
#include "kit/sheets/AppSheetDialog.h"
#include "remote/SSHRemoteDestination.h"

class QCheckBox;

namespace velmora {

class AppFormTextField;
class LabelledFormField;
class PortFormField;

// What the connect and deploy sheets ask for a key: the server and its port, optionally a
// password, and whether to save the server as a Host block under an alias, which starts as the
// key's name without ".pub".
class SSHKeyTargetSheet : public AppSheetDialog {
    Q_OBJECT

public:
    // The values a submit sends: target and alias trimmed, the password as typed.
    struct Target {
        QString host;
        int port = 22;
        QString password;
        bool saveToConfig = true;
        QString hostAlias;

        // As the model takes it, with the alias when the server is to be saved. Throws
        // invalidHostAlias for a target that ssh would refuse.
        [[nodiscard]] SSHRemoteDestination destination() const
        {
            return SSHRemoteDestination::typedTarget(host, port, saveToConfig ? hostAlias : QString());
        }
    };

    [[nodiscard]] AppFormTextField *targetField() const { return target_; }
    [[nodiscard]] AppFormTextField *portField() const;
    // Absent in the connect sheet.
    [[nodiscard]] AppFormTextField *passwordField() const { return password_; }
    [[nodiscard]] QCheckBox *saveToConfigBox() const { return saveToConfig_; }
    [[nodiscard]] AppFormTextField *hostAliasField() const { return hostAlias_; }

    // The alias a key's server starts with: its name with every ".pub" removed.
    [[nodiscard]] static QString initialHostAlias(const QString &keyName);

protected:
    // `configDisplayPath` is the config file the Host block would go to, as the user reads it.
    SSHKeyTargetSheet(const Options &options, const SSHKeyItem &key, bool asksForPassword,
                      const QString &configDisplayPath, QWidget *parent);

    [[nodiscard]] bool canSubmit() const override;
    // The values to send, while canSubmit() holds.
    [[nodiscard]] Target target() const;

private:
    AppFormTextField *target_;
    PortFormField *port_;
    AppFormTextField *password_ = nullptr;
    QCheckBox *saveToConfig_;
    AppFormTextField *hostAlias_;
    LabelledFormField *hostAliasRow_;
};

} // namespace velmora
