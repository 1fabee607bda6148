#pragma once

#include "ModelTest.h"
#include "WidgetHarness.h"
#include "XdgOpen.h"
#include "settings/FileChooser.h"
#include "settings/SettingsView.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velmora::test {

// Stands for the desktop's folder and file dialog: it keeps what it was asked and the callback,
// and the test answers with a path or cancels.
class FakeFileChooser final : public FileChooser {
public:
    void choose(QWidget *, const FileChoice &choice, Chosen chosen) override
    {
        requests.append(choice);
        pending_ = std::move(chosen);
    }
    void answer(const QString &path) { std::exchange(pending_, {})(path); }
    void cancel() { pending_ = {}; }
    [[nodiscard]] bool isOpen() const { return bool(pending_); }

    QList<FileChoice> requests;

private:
    Chosen pending_;
};

// Stands for the desktop's system tray, which a test starts and ends.
class FakeSystemTray {
public:
    [[nodiscard]] bool isAvailable() const { return available_; }
    void follow(QObject *context, std::function<void()> changed)
    {
        followers_.append({ QPointer(context), std::move(changed) });
    }
    void setAvailable(bool available)
    {
        available_ = available;
        for (const auto &[context, changed] : followers_) {
            if (context)
                changed();
        }
    }

private:
    bool available_ = true;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> followers_;
};

// The Settings tab over a model of fake services, shown in a test window.
class SettingsTest : public ModelTest {
protected:
    // The model reads the settings when it is made: preset them in fakes.settings before.
    AppModel &makeModel()
    {
        model_ = &createModel();
        return *model_;
    }
    AppModel &makeModel(const AppModelDependencies &dependencies)
    {
        model_ = &createModelWith(dependencies);
        return *model_;
    }
    // Makes the model first unless makeModel() did.
    SettingsView *showSettings(bool hasSystemTray = true)
    {
        if (!model_)
            makeModel();
        tray.setAvailable(hasSystemTray);
        auto *view = new SettingsView(*model_, { chooser, [this] { return tray.isAvailable(); },
                                                 [this](QObject *context, std::function<void()> changed) {
                                                     tray.follow(context, std::move(changed));
                                                 },
                                                 [this](QUrl link) { return openLink(std::move(link)); } });
        // The window's own size: the lower cards are reached by scrolling.
        view->setFixedSize(900, 600);
        view_ = harness.show(view);
        return view_;
    }

    // Scrolls the control into sight, as a person would, and clicks it.
    void click(QWidget *control)
    {
        view_->ensureWidgetVisible(control);
        harness.click(control);
    }

    [[nodiscard]] AppModel &model() const { return *model_; }
    [[nodiscard]] SettingsView *view() const { return view_; }

    template<typename W = QWidget>
    [[nodiscard]] W *find(const QString &objectName) const
    {
        W *widget = harness.find<W>(objectName);
        EXPECT_NE(widget, nullptr) << objectName.toStdString();
        return widget;
    }

    std::shared_ptr<FakeFileChooser> chooser = std::make_shared<FakeFileChooser>();
    FakeSystemTray tray;
    // The web addresses the browser was asked to open; when set, why it opened none.
    QList<QUrl> openedLinks;
    std::optional<QString> linkFailure;
    WidgetHarness harness;

private:
    QCoro::Task<void> openLink(QUrl link)
    {
        openedLinks.append(link);
        if (linkFailure)
            throw XdgOpenError(*linkFailure);
        co_return;
    }

    AppModel *model_ = nullptr;
    SettingsView *view_ = nullptr;
};

} // namespace velmora::test
