#pragma once

#include "settings/FileChooser.h"

class QFileDialog;

namespace velmora {

// The desktop's folder and file choice: Qt's own dialog, so that hidden folders such as ".ssh"
// can be listed and picked whatever the desktop's dialog allows, and no folder can be made in it.
class QFileDialogFileChooser final : public FileChooser {
public:
    void choose(QWidget *parent, const FileChoice &choice, Chosen chosen) override;

    // The dialog as it is opened, not yet shown; deleted when it closes.
    [[nodiscard]] static QFileDialog *makeDialog(QWidget *parent, const FileChoice &choice);
};

} // namespace velmora
