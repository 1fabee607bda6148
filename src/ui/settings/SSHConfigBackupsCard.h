#pragma once

#include "settings/SettingsCard.h"

namespace velmora {

class AppModel;

// How many numbered backups are kept beside config and known_hosts.
class SSHConfigBackupsCard : public SettingsCard {
    Q_OBJECT

public:
    explicit SSHConfigBackupsCard(AppModel &model, QWidget *parent = nullptr);
};

} // namespace velmora
