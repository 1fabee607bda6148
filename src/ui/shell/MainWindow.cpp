#include "shell/MainWindow.h"

#include "shell/AppController.h"
#include "AppModel.h"
#include "shell/AppShellView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// The size the window is designed for; it opens wider when a tab's content asks for it.
constexpr QSize idealSize { 960, 660 };
// Before the window is first shown its frame is unknown: room for a title bar of this many
// pixels of the screen is kept.
constexpr qreal titleBarAllowance = 40;

// Loads stay in this order: each load-if-needed joins a load of the same workspace that the
// tray or a tab already started.
QCoro::Task<void> loadWorkspace(QPointer<MainWindow> window, AppModel *model)
{
    co_await model->loadKeysIfNeeded();
    if (!window)
        co_return;
    co_await model->loadConfigIfNeeded();
    if (!window)
        co_return;
    co_await model->loadKnownHostsIfNeeded();
    if (!window)
        co_return;
    co_await model->refreshAgentLoadedKeys();
    if (window)
        emit window->workspaceLoaded();
}

} // namespace

MainWindow::MainWindow(AppModel &model, AppController &controller, TabRoots roots, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , controller_(controller)
    , shell_(new AppShellView(model, std::move(roots), this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Velmora"));
    // The layout keeps the window at least as large as the content's minimum.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);

    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, &controller_, &AppController::quit);
}

void MainWindow::present(const ActivationToken &token)
{
    hideToTrayPending_ = false;
    // The desktop may have covered the window, or minimized it without telling: where only a
    // window mapped afresh is sure to come to the front, it is hidden and shown again. A token
    // does not do instead: compositors ignore it for a window they hid themselves, or only mark
    // the window as asking for attention.
    if (isVisible() && !holdsFocus() && comesToFrontOnlyWhenMapped())
        hideWithSheets();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!placed_) {
        placed_ = true;
        fitIntoScreen(true);
        fitsAfterShow_ = true;
    }
    showAtFront(this, token);
    for (const QPointer<QWidget> &sheet : std::exchange(sheetsHiddenWithWindow_, {})) {
        if (sheet) {
            sheet->show();
            sheet->raise();
            sheet->activateWindow();
        }
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!followsWindowState_ && windowHandle()) {
        followsWindowState_ = true;
        // A minimize asked for by the window's own title bar, as Wayland's client-side
        // decorations do, shows here only: the compositor never reports the state, and Qt takes
        // it back at once.
        connect(windowHandle(), &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state == Qt::WindowMinimized)
                minimized();
        });
    }
    if (!launchPending_)
        return;
    launchPending_ = false;
    controller_.configureStatusItem();
    QTimer::singleShot(0, this, [this] { (void)loadWorkspace(this, &model_); });
}

void MainWindow::fitIntoScreen(bool centre)
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
    const QMargins allowance(0, qCeil(titleBarAllowance / screen->devicePixelRatio()), 0, 0);
    const QMargins margins = frame == client ? allowance : known;
    const QSize room = available.size().shrunkBy(margins).expandedTo(minimumSize());
    const QSize fitted = (centre ? sizeHint().expandedTo(idealSize) : size()).boundedTo(room);
    if (fitted != size())
        resize(fitted);

    const QSize outer = fitted.grownBy(margins);
    const QPoint centred = available.center() - QPoint(outer.width() / 2, outer.height() / 2) + QPoint(1, 1);
    const QPoint wanted = centre ? centred : frame.topLeft();
    const QPoint last = available.bottomRight() + QPoint(1, 1) - QPoint(outer.width(), outer.height());
    const QPoint topLeft(std::clamp(wanted.x(), available.left(), std::max(available.left(), last.x())),
                         std::clamp(wanted.y(), available.top(), std::max(available.top(), last.y())));
    if (topLeft != frame.topLeft())
        move(topLeft);
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Shown, the window knows its frame: if the room kept for it was too little, it fits now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && std::exchange(fitsAfterShow_, false))
        fitIntoScreen(false);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        minimized();
}

void MainWindow::minimized()
{
    if (hideToTrayPending_ || !controller_.hidesToTray())
        return;
    hideToTrayPending_ = true;
    // Hidden on the next turn: the window manager is still busy minimizing it now.
    QTimer::singleShot(0, this, &MainWindow::hideToTray);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (!controller_.hidesToTray()) {
        controller_.quit();
        return;
    }
    for (QWidget *sheet : openSheets())
        sheet->close();
    sheetsHiddenWithWindow_.clear();
    // Shown again, the window loads afresh, as a newly opened one would.
    launchPending_ = true;
}

void MainWindow::hideToTray()
{
    // Shown again in the meantime, it stays.
    if (!std::exchange(hideToTrayPending_, false) || !isVisible())
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hideWithSheets();
}

void MainWindow::hideWithSheets()
{
    for (QWidget *sheet : openSheets()) {
        sheetsHiddenWithWindow_.append(sheet);
        sheet->hide();
    }
    hide();
}

bool MainWindow::holdsFocus() const
{
    for (const QWidget *window = QApplication::activeWindow(); window; window = window->parentWidget()) {
        if (window == this)
            return true;
    }
    return false;
}

QList<QWidget *> MainWindow::openSheets() const
{
    QList<QWidget *> sheets;
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child->isWindow() && child->isVisible())
            sheets.append(child);
    }
    return sheets;
}

} // namespace velmora
