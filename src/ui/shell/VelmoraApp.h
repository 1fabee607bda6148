#pragma once

#include "shell/AppController.h"

#include <QString>

#include <memory>

namespace velmora {

class AppModel;

// The program: the one application model, which outlives the window and the tray, and the
// controller that shows them.
class VelmoraApp {
public:
    // The reverse-DNS id of the desktop entry, the icon and the AppStream metadata.
    static const QString applicationId;

    // The application's names, icon and quit rule, before a VelmoraApp is made.
    static void prepareApplication();

    explicit VelmoraApp(std::unique_ptr<AppModel> model, TabRoots roots = TabRoots::standard(),
                        AppController::Desktop desktop = AppController::Desktop::live());
    ~VelmoraApp();
    VelmoraApp(const VelmoraApp &) = delete;
    VelmoraApp &operator=(const VelmoraApp &) = delete;

    [[nodiscard]] AppModel &model() const { return *model_; }
    [[nodiscard]] AppController &controller() { return controller_; }

private:
    std::unique_ptr<AppModel> model_;
    AppController controller_;
};

} // namespace velmora
