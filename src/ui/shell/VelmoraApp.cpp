#include "shell/VelmoraApp.h"

#include "AppModel.h"
#include "shell/StatusMenuController.h"

#include <QApplication>

namespace velmora {

void VelmoraApp::prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(StatusMenuController::icon());
    // Closing the window quits only when the controller says so: a dialog closed while the
    // window is in the tray must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

VelmoraApp::VelmoraApp(std::unique_ptr<AppModel> model, TabRoots roots, AppController::Desktop desktop)
    : model_(std::move(model))
    , controller_(*model_, std::move(roots), std::move(desktop))
{
}

VelmoraApp::~VelmoraApp() = default;

} // namespace velmora
