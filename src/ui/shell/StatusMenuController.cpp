#include "shell/StatusMenuController.h"

#include "AppModel.h"
#include "kit/controls/MenuTitle.h"
#include "kit/controls/StartFromView.h"
#include "shell/AppIcon.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>

namespace velmora {

namespace {

QCoro::Task<void> rebuildAfterKeyLoad(QPointer<StatusMenuController> controller, AppModel *model,
                                      std::function<void()> rebuildIfChanged)
{
    co_await model->loadKeysIfNeeded();
    if (controller)
        rebuildIfChanged();
}

} // namespace

StatusMenuController::StatusMenuController(AppModel &model, std::function<void()> showApp,
                                           std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , model_(model)
    , showApp_(std::move(showApp))
    , quit_(std::move(quit))
    , menu_(std::make_unique<QMenu>())
{
    menu_->setObjectName(QStringLiteral("statusMenu"));
    connect(menu_.get(), &QMenu::aboutToShow, this, &StatusMenuController::menuAboutToShow);
    // Some trays fetch the menu before they announce that it opens: it is never empty.
    rebuildMenu();
    // Qt gives the shortcut of an item in a menu that no window holds to nobody.
    auto *quitShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), menu_.get());
    connect(quitShortcut, &QShortcut::activated, this, [this] { quit_(); }, Qt::QueuedConnection);

    startFromView(this, &model_, [model = &model_] { return model->loadKeysIfNeeded(); });
}

StatusMenuController::~StatusMenuController() = default;

void StatusMenuController::showTrayIcon()
{
    if (trayIcon_)
        return;
    trayIcon_ = std::make_unique<QSystemTrayIcon>();
    trayIcon_->setIcon(AppIcon::tray(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight)));
    trayIcon_->setToolTip(QStringLiteral("Velmora"));
    // The tray opens the menu on the secondary click itself, where its desktop wants it.
    trayIcon_->setContextMenu(menu_.get());
    connect(trayIcon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            showApp_();
    }, Qt::QueuedConnection);
    trayIcon_->show();
}

QString StatusMenuController::menuTitle(const SSHKeyItem &key)
{
    return key.name + QStringLiteral(" - ") + QFileInfo(key.filePath).fileName();
}

void StatusMenuController::menuAboutToShow()
{
    rebuildMenu();
    // The keys the menu opened with may be another workspace's or not loaded yet. Rebuilt only
    // when the list changed, so that a submenu opened meanwhile stays open.
    QTimer::singleShot(0, this, [this] {
        (void)rebuildAfterKeyLoad(this, &model_, [this] {
            if (model_.recentKeys() != listedKeys_)
                rebuildMenu();
        });
    });
}

void StatusMenuController::rebuildMenu()
{
    menu_->clear();
    for (QMenu *submenu : menu_->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        submenu->deleteLater();

    listedKeys_ = model_.recentKeys();
    for (const SSHKeyItem &key : listedKeys_)
        addKeyItem(key);
    if (listedKeys_.isEmpty())
        menu_->addAction(QStringLiteral("No SSH keys found"))->setEnabled(false);

    menu_->addSeparator();
    QAction *openApp = menu_->addAction(QStringLiteral("Open App"));
    openApp->setObjectName(QStringLiteral("openApp"));
    connect(openApp, &QAction::triggered, this, [this] { showApp_(); }, Qt::QueuedConnection);
    QAction *quitApp = menu_->addAction(QStringLiteral("Quit App"));
    quitApp->setObjectName(QStringLiteral("quitApp"));
    quitApp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitApp, &QAction::triggered, this, [this] { quit_(); }, Qt::QueuedConnection);
}

void StatusMenuController::addKeyItem(const SSHKeyItem &key)
{
    auto *submenu = new QMenu(escapeMnemonics(menuTitle(key)), menu_.get());
    menu_->addMenu(submenu);

    // Each copy acts on the key as it was listed, whatever the model holds by then.
    QAction *copyPublic = submenu->addAction(QStringLiteral("Copy Public Key"));
    copyPublic->setEnabled(key.publicKeyPath.has_value());
    connect(copyPublic, &QAction::triggered, this, [this, key] {
        startFromView(this, &model_, [model = &model_, key] { return model->copyPublicKey(key); });
    });

    QAction *copyPrivate = submenu->addAction(QStringLiteral("Copy Private Key"));
    copyPrivate->setEnabled(key.privateKeyPath.has_value());
    connect(copyPrivate, &QAction::triggered, this, [this, key] {
        startFromView(this, &model_, [model = &model_, key] { return model->copyPrivateKey(key); });
    });
}

} // namespace velmora
