// The window's shell: the header tabs in each state and the window content on each tab.

#include "ModelScene.h"
#include "SnapshotScene.h"

#include "AppModel.h"
#include "shell/AppIcon.h"
#include "shell/AppShellView.h"
#include "shell/HeaderTabsView.h"
#include "shell/StatusMenuController.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>

namespace velmora::snapshot {

namespace {

// The tab and the read-only flag are set on the model before the view is made, so the header is
// built over a model already in that state. The width is fixed at 960 and the height is left to
// the view.
QWidget *header(AppTab selected, bool readOnly = false)
{
    auto *scene = new ModelScene;
    scene->model().setSelectedTab(selected);
    scene->model().setReadOnlyModeEnabled(readOnly);
    auto *view = new HeaderTabsView(scene->model());
    view->setFixedWidth(960);
    scene->setContent(view);
    return scene;
}

// Same model setup as header, but the whole AppShellView with the standard tab roots at a fixed
// 960×660. Only the window-settings registration passes readOnly as true.
QWidget *window(AppTab selected, bool readOnly = false)
{
    auto *scene = new ModelScene;
    scene->model().setSelectedTab(selected);
    scene->model().setReadOnlyModeEnabled(readOnly);
    auto *view = new AppShellView(scene->model(), TabRoots::standard());
    view->setFixedSize(960, 660);
    scene->setContent(view);
    return scene;
}

// The tray's menu as it opens, over keys the model holds already.
QWidget *trayMenu()
{
    auto *scene = new ModelScene;
    AppModel &model = scene->model();
    // Two keys go in the first list and one in the other list. The "a&b" name holds '&', which Qt
    // menu text reads as a shortcut marker.
    model.setKeys({ scene->sampleKey(QStringLiteral("work"), QStringLiteral("id_ed25519"), SSHKeyKind::completePair, 3),
                    scene->sampleKey(QStringLiteral("a&b"), QStringLiteral("a&b"), SSHKeyKind::completePair, 2) });
    model.setOtherKeys({ scene->sampleKey(QStringLiteral("deploy"), QStringLiteral("deploy"), SSHKeyKind::privateKey, 1) });
    // Naming the current folder as the loaded one marks the keys as loaded from it.
    model.setLoadedKeysDirectoryPath(model.sshDirectoryPath());
    // Both callbacks do nothing. The controller is parented to the scene, so it lives as long as
    // the scene does.
    auto *tray = new StatusMenuController(model, [] {}, [] {}, scene);
    // A 28×28 button carries the tray icon, tinted with the palette's active highlight colour. It
    // is named trayIcon so that the tray-menu entry's openPopup pose targets it.
    auto *icon = new QPushButton(AppIcon::tray(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight)), QString());
    icon->setObjectName(QStringLiteral("trayIcon"));
    icon->setFixedSize(28, 28);
    // popup takes screen coordinates, so the button's bottom-left corner is mapped to global
    // before the menu opens there.
    QObject::connect(icon, &QPushButton::clicked, tray,
                     [tray, icon] { tray->menu()->popup(icon->mapToGlobal(QPoint(0, icon->height()))); });
    scene->setContent(icon);
    return scene;
}

// Entries with a pose also name the object it is applied to; the hover and press entries target
// header tabs by their object names.
const SceneRegistration registration {
    { "shell", "header-keys", [] { return header(AppTab::keys); } },
    { "shell", "header-config", [] { return header(AppTab::config); } },
    { "shell", "header-known-hosts", [] { return header(AppTab::knownHosts); } },
    { "shell", "header-settings", [] { return header(AppTab::settings); } },
    { "shell", "header-hover", [] { return header(AppTab::keys); }, Pose::hover, "headerTab-config" },
    { "shell", "header-hover-selected", [] { return header(AppTab::keys); }, Pose::hover, "headerTab-keys" },
    { "shell", "header-press", [] { return header(AppTab::keys); }, Pose::press, "headerTab-knownHosts" },
    { "shell", "header-read-only", [] { return header(AppTab::config, true); } },
    { "shell", "window-keys", [] { return window(AppTab::keys); } },
    { "shell", "window-config", [] { return window(AppTab::config); } },
    { "shell", "window-known-hosts", [] { return window(AppTab::knownHosts); } },
    { "shell", "window-settings", [] { return window(AppTab::settings, true); } },
    { "shell", "tray-menu", trayMenu, Pose::openPopup, "trayIcon" },
};

} // namespace

} // namespace velmora::snapshot
