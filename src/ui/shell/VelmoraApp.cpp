#include "shell/VelmoraApp.h"

#include "AppModel.h"
#include "shell/AppIcon.h"

#include <QApplication>

namespace velmora {

const QString VelmoraApp::applicationId = QStringLiteral(VELMORA_APPLICATION_ID);

void VelmoraApp::prepareApplication()
{
    // The name is also the tray item's title and X11's window class, which the desktop entry
    // names; no file of the program's lives under it.
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    // Wayland's app id and the desktop entry's name, which tie the window to its launcher entry.
    QGuiApplication::setDesktopFileName(applicationId);
    QApplication::setWindowIcon(AppIcon::application());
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
