#pragma once

#include "kit/panes/VerticalScrollArea.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmora {

class AppModel;
class ExternalToolsCard;
class FileChooser;

// The Settings tab: one scrolling column of setting cards and a footer. Every control writes
// the model at once; the model stores and applies the value. Each time the tab is shown the
// configured ssh-keygen is checked again.
class SettingsView : public VerticalScrollArea {
    Q_OBJECT

public:
    // What the tab asks of the desktop, replaceable in tests.
    struct Desktop {
        std::shared_ptr<FileChooser> fileChooser;
        std::function<bool()> hasSystemTray;
        // Has the callback called, while `context` lives, whenever a system tray starts or goes;
        // may be left empty.
        std::function<void(QObject *context, std::function<void()> changed)> followSystemTray;
        // Opens a web address in the browser; fails with the reason when nothing opened it.
        std::function<QCoro::Task<void>(QUrl)> openLink;

        [[nodiscard]] static Desktop live();
    };

    explicit SettingsView(AppModel &model, Desktop desktop = Desktop::live(), QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ExternalToolsCard *externalTools_;
};

} // namespace velmora
