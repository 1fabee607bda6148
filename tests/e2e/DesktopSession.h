#pragma once

#include "ScopedEnvironment.h"
#include "SshAgentHarness.h"
#include "XDisplayHarness.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>

namespace velmora {
class AppModel;
class MainWindow;
class VelmoraApp;
} // namespace velmora

namespace velmora::test {

// A person's desktop session of one test's own: a home folder whose .ssh is the workspace, with
// its own config, data, cache and runtime folders, and an ssh-agent. While it lives they are
// this process's environment, so the program never meets the user's files or a running Velmora.
class DesktopSession {
public:
    explicit DesktopSession(XDisplayHarness &display);
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    [[nodiscard]] QString home() const { return home_.path(); }
    // ~/.ssh, made with 0700.
    [[nodiscard]] QString workspace() const;
    [[nodiscard]] const SshAgentHarness &agent() const { return agent_; }
    // The session's environment, for the tools a test runs and for the built program.
    [[nodiscard]] QProcessEnvironment environment() const;
    [[nodiscard]] XDisplayHarness &display() const { return display_; }

    // Builds the program as its entry does and shows its window. Returns once the window is
    // shown, has the keyboard and has loaded the workspace.
    void startProgram();
    // The program ends as at a quit and starts again over the same files and settings.
    void restartProgram();
    [[nodiscard]] AppModel &model() const;
    [[nodiscard]] MainWindow *window() const;

    // The visible widget of that name in the window or one of its sheets, once there is one.
    // Fails the test when none shows up.
    template<typename W = QWidget>
    [[nodiscard]] W *find(const QString &objectName) const
    {
        return qobject_cast<W *>(findVisible(objectName, &W::staticMetaObject));
    }
    // Every visible widget of that name and type, top to bottom, once there is one.
    template<typename W = QWidget>
    [[nodiscard]] QList<W *> findAll(const QString &objectName) const
    {
        QList<W *> found;
        for (QWidget *widget : findAllVisible(objectName, &W::staticMetaObject))
            found << qobject_cast<W *>(widget);
        return found;
    }
    // Clicks the entry of the open menu whose text holds `text`.
    void chooseMenuItem(const QString &text);
    // The widget's absence, once it went.
    [[nodiscard]] bool waitUntilGone(const QString &objectName) const;

    void click(const QString &objectName);
    void click(QWidget *widget, std::optional<QPoint> at = std::nullopt) { display_.click(widget, at); }
    // Clicks into the field, selects what it holds and types over it.
    void typeInto(const QString &objectName, const QString &text);
    void type(const QString &text) { display_.type(text); }
    // Into the active window; when a sheet closed a moment ago, into the window it was in front of.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Runs the event loop until the condition holds or the generous bound passes.
    [[nodiscard]] static bool waitUntil(const std::function<bool()> &condition,
                                        std::chrono::milliseconds bound = std::chrono::seconds(60));

private:
    void endProgram();
    [[nodiscard]] QWidget *findVisible(const QString &objectName, const QMetaObject *type) const;
    [[nodiscard]] QWidgetList findAllVisible(const QString &objectName, const QMetaObject *type) const;
    [[nodiscard]] QWidgetList topLevels() const;

    XDisplayHarness &display_;
    QTemporaryDir home_;
    SshAgentHarness agent_;
    std::list<ScopedEnvironmentVariable> environment_;
    std::unique_ptr<VelmoraApp> app_;
};

} // namespace velmora::test
