#pragma once

#include "settings/SettingsCard.h"

namespace velmora {

class AppModel;

// The indentation written before the properties of Host blocks.
class SSHConfigFormattingCard : public SettingsCard {
    Q_OBJECT

public:
    explicit SSHConfigFormattingCard(AppModel &model, QWidget *parent = nullptr);
};

} // namespace velmora
