#pragma once

#include "settings/SettingsCard.h"

#include <functional>

namespace velmora {

class AppModel;

// Whether minimizing the window hides it in the system tray. Without a tray there is nothing to
// come back from: the switch is then disabled and says why, and the stored choice stays. It
// follows the tray as it starts and goes.
class MinimizeToMenuBarCard : public SettingsCard {
    Q_OBJECT

public:
    using FollowSystemTray = std::function<void(QObject *context, std::function<void()> changed)>;

    // followSystemTray may be empty: the tray is then read once.
    MinimizeToMenuBarCard(AppModel &model, std::function<bool()> hasSystemTray,
                          const FollowSystemTray &followSystemTray = {}, QWidget *parent = nullptr);
};

} // namespace velmora
