#pragma once

#include "keys/KeyTypes.h"

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace velmora {

class AppModel;

// The program's icon in the system tray and its menu: the ten newest keys, each with a submenu
// that copies its public or private key through the model, then "Open App" and "Quit App".
// The menu is rebuilt each time it opens, and again once the keys are loaded when that changed
// what it lists. A plain click on the icon shows the window.
class StatusMenuController : public QObject {
    Q_OBJECT

public:
    StatusMenuController(AppModel &model, std::function<void()> showApp, std::function<void()> quit,
                         QObject *parent = nullptr);
    ~StatusMenuController() override;

    // Absent until showTrayIcon().
    [[nodiscard]] QSystemTrayIcon *trayIcon() const { return trayIcon_.get(); }
    [[nodiscard]] QMenu *menu() const { return menu_.get(); }

    // Puts the icon in the tray, once there is a tray: an icon made without one never shows.
    void showTrayIcon();

    // "work - id_ed25519": the key's name and its file's name.
    [[nodiscard]] static QString menuTitle(const SSHKeyItem &key);

private:
    void menuAboutToShow();
    void rebuildMenu();
    void addKeyItem(const SSHKeyItem &key);

    AppModel &model_;
    std::function<void()> showApp_;
    std::function<void()> quit_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    QList<SSHKeyItem> listedKeys_;
};

} // namespace velmora
