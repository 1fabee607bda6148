#pragma once

#include "keys/ExternalTool.h"
#include "settings/SettingsCard.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AppModel;
class BusyIndicator;
class FileChooser;

// The ssh-keygen in use: its path, the result of its last check with a warning when it cannot
// be used, and buttons that choose another binary or go back to the default one. Checks run off
// the main thread; a spinner beside the result turns while one runs, and the result shown stays
// until a newer one arrives. A chosen file that is refused is said in the warning until then; the
// badge stays with the stored path, which is still the one in use.
class ExternalToolsCard : public SettingsCard {
    Q_OBJECT

public:
    ExternalToolsCard(AppModel &model, std::shared_ptr<FileChooser> fileChooser, QWidget *parent = nullptr);

    // Checks the configured ssh-keygen again.
    void refreshStatus();
    [[nodiscard]] bool isChecking() const { return runningChecks_ > 0; }

private:
    using Check = std::function<QCoro::Task<void>()>;

    void chooseSSHKeygen();
    void startCheck(Check check);
    static QCoro::Task<void> runCheck(QPointer<ExternalToolsCard> card, Check check);
    void setRunningChecks(int count);

    AppModel &model_;
    std::shared_ptr<FileChooser> fileChooser_;
    BusyIndicator *busy_;
    int runningChecks_ = 0;
    std::optional<ExternalToolStatus> refusedChoice_;
};

} // namespace velmora
