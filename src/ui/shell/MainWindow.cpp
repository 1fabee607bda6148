#include "shell/MainWindow.h"

#include "shell/AppController.h"
#include "AppModel.h"
#include "shell/AppShellView.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

namespace {

constexpr QSize contentSize { 960, 660 };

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
    setMinimumSize(contentSize);
    resize(contentSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);

    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, &controller_, &AppController::quit);
}

void MainWindow::present(const ActivationToken &token)
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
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
    if (!launchPending_)
        return;
    launchPending_ = false;
    controller_.configureStatusItem();
    QTimer::singleShot(0, this, [this] { (void)loadWorkspace(this, &model_); });
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Hidden on the next turn: the window manager is still busy minimizing it now.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && controller_.hidesToTray())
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
    if (!isMinimized() || !isVisible())
        return;
    for (QWidget *sheet : openSheets()) {
        sheetsHiddenWithWindow_.append(sheet);
        sheet->hide();
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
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
