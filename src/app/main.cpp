// velmora: the SSH workspace manager's window and tray.

#include "AppModel.h"
#include "shell/SingleInstance.h"
#include "shell/VelmoraApp.h"

#include <QApplication>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    VelmoraApp::prepareApplication();

    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::forwarded)
        return 0;

    VelmoraApp velmora(std::make_unique<AppModel>());
    QObject::connect(&instance, &SingleInstance::showRequested, &velmora.controller(), &AppController::showAppWindow);
    velmora.controller().showAppWindow();
    return QApplication::exec();
}
