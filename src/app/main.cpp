// velmora: the SSH workspace manager's window and tray.

#include "ActivationToken.h"
#include "AppModel.h"
#include "shell/SingleInstance.h"
#include "shell/VelmoraApp.h"

#include <QApplication>

using namespace velmora;

int main(int argc, char **argv)
{
    // Before Qt's X11 connection spends the startup id on a window of its own choosing.
    const ActivationToken launch = ActivationToken::takeFromEnvironment();
    QApplication app(argc, argv);
    VelmoraApp::prepareApplication();

    SingleInstance instance;
    if (instance.claim(launch) == SingleInstance::Role::forwarded)
        return 0;

    VelmoraApp velmora(std::make_unique<AppModel>());
    QObject::connect(&instance, &SingleInstance::showRequested, &velmora.controller(),
                     [&velmora](const ActivationToken &token) { velmora.controller().showAppWindow(token); });
    velmora.controller().showAppWindow(launch);
    return QApplication::exec();
}
