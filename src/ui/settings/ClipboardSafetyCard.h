#pragma once

#include "settings/SettingsCard.h"

namespace velmora {

class AppModel;

// When copied private keys leave the clipboard, and whether copying one asks first.
class ClipboardSafetyCard : public SettingsCard {
    Q_OBJECT

public:
    explicit ClipboardSafetyCard(AppModel &model, QWidget *parent = nullptr);
};

} // namespace velmora
