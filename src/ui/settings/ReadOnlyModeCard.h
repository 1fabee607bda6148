#pragma once

#include "settings/SettingsCard.h"

namespace velmora {

class AppModel;

// Read-only mode on or off.
class ReadOnlyModeCard : public SettingsCard {
    Q_OBJECT

public:
    explicit ReadOnlyModeCard(AppModel &model, QWidget *parent = nullptr);
};

} // namespace velmora
