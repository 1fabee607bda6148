#pragma once

#include "settings/SettingsCard.h"

namespace velmora {

class AppModel;

// Whether minimizing the window hides it in the system tray. Without a tray there is nothing to
// come back from: the switch is then disabled and says why, and the stored choice stays.
class MinimizeToMenuBarCard : public SettingsCard {
    Q_OBJECT

public:
    MinimizeToMenuBarCard(AppModel &model, bool hasSystemTray, QWidget *parent = nullptr);
};

} // namespace velmora
