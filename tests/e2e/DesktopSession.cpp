/*
 * Runs the program in this process against a throwaway home and ssh-agent, and drives it through
 * the display harness as a person would. The constructor sets the environment before startProgram
 * builds the app, so the model sees only the temporary folders. endProgram waits out host checks
 * and flushes deferred deletes, so a restart begins with no leftovers. The finders poll the
 * visible top levels, active window first, until a named widget of the wanted type appears, and
 * input goes through the harness's clicks and keys.
 */
#include "DesktopSession.h"

#include "AppModel.h"
#include "shell/MainWindow.h"
#include "shell/VelmoraApp.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace velmora::test {

namespace {

// Every folder the session makes, the .ssh workspace included, is 0700.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Returns the path, so a folder can be made and handed to set in one expression.
QString makeFolder(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, ownerOnly);
    return path;
}

} // namespace

DesktopSession::DesktopSession(XDisplayHarness &display)
    : display_(display)
{
    const QString home = home_.path();
    makeFolder(workspace());
    const auto set = [this](const char *name, const QString &value) {
        // std::list builds each entry in place and never moves it, so a ScopedEnvironmentVariable
        // need not be movable or copyable.
        environment_.emplace_back(name, value.toLocal8Bit());
    };
    set("HOME", home);
    set("XDG_CONFIG_HOME", makeFolder(home + QStringLiteral("/.config")));
    set("XDG_DATA_HOME", makeFolder(home + QStringLiteral("/.local/share")));
    set("XDG_CACHE_HOME", makeFolder(home + QStringLiteral("/.cache")));
    set("XDG_RUNTIME_DIR", makeFolder(home + QStringLiteral("/runtime")));
    set("SSH_AUTH_SOCK", agent_.socketPath());
    // No terminal window opens from a test.
    environment_.emplace_back("VELMORA_TERMINAL", QByteArray("true {}"));
}

DesktopSession::~DesktopSession()
{
    endProgram();
    // Sheets and menus closed with the window are deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString DesktopSession::workspace() const { return home_.filePath(QStringLiteral(".ssh")); }

// The scoped variables are this process's own environment, so the system environment already
// carries them.
QProcessEnvironment DesktopSession::environment() const { return QProcessEnvironment::systemEnvironment(); }

void DesktopSession::startProgram()
{
    VelmoraApp::prepareApplication();
    app_ = std::make_unique<VelmoraApp>(std::make_unique<AppModel>());
    app_->controller().showAppWindow();
    MainWindow *window = app_->controller().window();
    ASSERT_NE(window, nullptr);
    // The loads start on the next turn of the event loop.
    QSignalSpy loaded(window, &MainWindow::workspaceLoaded);
    // The spy exists before the event loop runs, so a workspaceLoaded emitted while waiting for
    // exposure is still counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30000));
    // No window manager hands out the keyboard here; a person's first click would.
    display_.click(window, QPoint(4, 4));
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty() && QApplication::activeWindow() == window; }))
        << "the window did not load the workspace or take the keyboard";
}

void DesktopSession::endProgram()
{
    // Returns at once when no program runs, as in the destructor after a test that never started
    // one, or after an earlier end.
    if (!app_)
        return;
    // A reachability run still waiting for its hosts would be cut off in the middle.
    (void)waitUntil([this] { return !app_->model().isCheckingConfigHosts(); });
    // Flushing deferred deletes right after the reset keeps the old program's widgets out of
    // topLevels before the next start.
    app_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DesktopSession::restartProgram()
{
    endProgram();
    startProgram();
}

AppModel &DesktopSession::model() const { return app_->model(); }

MainWindow *DesktopSession::window() const { return app_ ? app_->controller().window() : nullptr; }

QWidgetList DesktopSession::topLevels() const
{
    QWidgetList visible;
    // The active window first: with a sheet open, its widgets are the ones a person reaches.
    if (QWidget *active = QApplication::activeWindow())
        visible << active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !visible.contains(widget))
            visible << widget;
    }
    return visible;
}

QWidget *DesktopSession::findVisible(const QString &objectName, const QMetaObject *type) const
{
    QWidget *found = nullptr;
    (void)waitUntil([&] {
        // Pending layout requests are handled first, so widgets that were just added are laid out
        // before they are checked.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget *topLevel : topLevels()) {
            QWidgetList candidates = topLevel->findChildren<QWidget *>(objectName);
            // findChildren leaves out the top level itself, so a sheet carrying the sought name is
            // added and checked first.
            if (topLevel->objectName() == objectName)
                candidates.prepend(topLevel);
            for (QWidget *widget : std::as_const(candidates)) {
                // QMetaObject::cast gives null unless the widget is of that type or derives from
                // it.
                if (widget->isVisible() && type->cast(widget)) {
                    found = widget;
                    return true;
                }
            }
        }
        return false;
    });
    // When the bound passes, EXPECT_NE records a failure but the test goes on, and the caller gets
    // null.
    EXPECT_NE(found, nullptr) << "no visible widget " << objectName.toStdString() << " of type " << type->className();
    return found;
}

QWidgetList DesktopSession::findAllVisible(const QString &objectName, const QMetaObject *type) const
{
    // Waits through findVisible for a first match, then collects once without waiting. When none
    // shows up, the test has already failed and the list is empty.
    if (!findVisible(objectName, type))
        return {};
    QWidgetList found;
    for (QWidget *topLevel : topLevels()) {
        for (QWidget *widget : topLevel->findChildren<QWidget *>(objectName)) {
            // A sheet's widgets are children of the window it is in front of too.
            if (widget->isVisible() && type->cast(widget) && !found.contains(widget))
                found << widget;
        }
    }
    // A widget that holds another of its name (a field and its editor) counts once.
    found.removeIf([&found](const QWidget *widget) {
        return std::any_of(found.cbegin(), found.cend(),
                           [widget](const QWidget *other) { return other != widget && other->isAncestorOf(widget); });
    });
    // A stable sort by the top edge on screen keeps widgets at the same height in the order they
    // were found.
    std::stable_sort(found.begin(), found.end(), [](const QWidget *a, const QWidget *b) {
        return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
    });
    return found;
}

void DesktopSession::chooseMenuItem(const QString &text)
{
    QMenu *menu = nullptr;
    QAction *item = nullptr;
    (void)waitUntil([&] {
        // Only the popup on top is searched, so with a submenu open its entries are matched and
        // its parent's are not.
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        for (QAction *action : menu->actions()) {
            // When several entries match, the last one in the menu wins, since the loop keeps
            // overwriting item.
            if (action->text().contains(text))
                item = action;
        }
        return item != nullptr;
    });
    ASSERT_NE(item, nullptr) << "no open menu with an entry " << text.toStdString();
    // The pointer moves onto the entry before the click, as a person's pointer would.
    display_.moveTo(menu, menu->actionGeometry(item).center());
    display_.click(menu, menu->actionGeometry(item).center());
}

bool DesktopSession::waitUntilGone(const QString &objectName) const
{
    return waitUntil([&] {
        for (QWidget *topLevel : topLevels()) {
            for (QWidget *widget : topLevel->findChildren<QWidget *>(objectName)) {
                // Any visible match keeps the wait going. Matching widgets that still exist but
                // are hidden count as gone.
                if (widget->isVisible())
                    return false;
            }
        }
        return true;
    });
}

void DesktopSession::click(const QString &objectName)
{
    QWidget *widget = find(objectName);
    if (!widget)
        return;
    // A person scrolls to what lies below the visible part of a pane first.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        // Every enclosing scroll area scrolls, innermost first, so nested panes all bring the
        // widget into view.
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(widget, 0, 0);
    }
    display_.click(widget);
}

void DesktopSession::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!QApplication::activeWindow() && window())
        display_.focus(window());
    display_.key(key, modifiers);
}

void DesktopSession::typeInto(const QString &objectName, const QString &text)
{
    QWidget *field = find(objectName);
    if (!field)
        return;
    display_.click(field);
    display_.key(Qt::Key_A, Qt::ControlModifier);
    display_.type(text);
}

bool DesktopSession::waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    // The bound is cast to int milliseconds for QTest::qWaitFor, which processes events between
    // checks of the condition.
    return QTest::qWaitFor(condition, int(bound.count()));
}

} // namespace velmora::test
