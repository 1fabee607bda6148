#pragma once

#include "settings/SettingsCard.h"

#include <memory>

namespace velmora {

class AppModel;
class FileChooser;

// The workspace folder: where it is, and a button that chooses another one. The model checks
// the folder, switches to it and reports the outcome.
class SSHDirectoryCard : public SettingsCard {
    Q_OBJECT

public:
    SSHDirectoryCard(AppModel &model, std::shared_ptr<FileChooser> fileChooser, QWidget *parent = nullptr);

private:
    void chooseFolder();

    AppModel &model_;
    std::shared_ptr<FileChooser> fileChooser_;
};

} // namespace velmora
