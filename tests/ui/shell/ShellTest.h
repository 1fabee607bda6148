#pragma once

#include "ModelTest.h"

#include "kit/look/StateAnimation.h"
#include "kit/look/Theme.h"
#include "shell/AppController.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

#include <functional>
#include <memory>

namespace velmora::test {

// The program's window and tray over a model of fakes, on a desktop whose tray and quit the
// test controls. Window and tray go before the model does.
class ShellTest : public ModelTest {
protected:
    void SetUp() override
    {
        previousPalette_ = QApplication::palette();
        previousAnimations_ = StateAnimation::animationsEnabled();
        QApplication::setPalette(Theme::referencePalette(Appearance::light));
        StateAnimation::setAnimationsEnabled(false);
    }

    void TearDown() override
    {
        controller_.reset();
        ModelTest::TearDown();
        QApplication::setPalette(previousPalette_);
        StateAnimation::setAnimationsEnabled(previousAnimations_);
    }

    AppController &createController(AppModel &model, TabRoots roots = TabRoots::standard())
    {
        controller_ = std::make_unique<AppController>(
            model, std::move(roots),
            AppController::Desktop { [this] { return hasSystemTray; }, [this] { ++quitRequests; },
                                     [this](std::function<void()> changed) { systemTrayChanged = std::move(changed); },
                                     [this] { ++trayIconsMade; } });
        return *controller_;
    }

    // Shows the window as the program does at start, and waits until it is active.
    MainWindow &showWindow(AppController &controller)
    {
        controller.showAppWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.window()));
        return *controller.window();
    }

    bool hasSystemTray = true;
    // What the desktop calls when a tray starts or ends.
    std::function<void()> systemTrayChanged;
    int quitRequests = 0;
    int trayIconsMade = 0;

private:
    QPalette previousPalette_;
    bool previousAnimations_ = true;
    std::unique_ptr<AppController> controller_;
};

} // namespace velmora::test
