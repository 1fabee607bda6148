#include "shell/VelmoraApp.h"

#include "AppModel.h"

namespace velmora {

VelmoraApp::VelmoraApp(std::unique_ptr<AppModel> model, TabRoots roots, AppController::Desktop desktop)
    : model_(std::move(model))
    , controller_(*model_, std::move(roots), std::move(desktop))
{
}

VelmoraApp::~VelmoraApp() = default;

} // namespace velmora
