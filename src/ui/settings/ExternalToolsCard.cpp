/*
 * Builds the ssh-keygen settings card: a title row with a status badge and a busy indicator, the
 * path with Choose and Reset buttons, and a warning box. Choose, Reset and refreshStatus each run
 * a model coroutine through startCheck, which counts running checks so that the busy indicator
 * shows while any is in flight. Model signals drive the display: path and status changes redraw
 * the path and status and forget any refused choice, while sshKeygenPathRefused records the
 * refused file's status so the warning can explain it beside the stored path.
 */
#include "settings/ExternalToolsCard.h"

#include "AppModel.h"
#include "kit/controls/AppButton.h"
#include "kit/controls/BusyIndicator.h"
#include "kit/controls/StartFromView.h"
#include "settings/ExternalToolStatusBadge.h"
#include "settings/ExternalToolWarning.h"
#include "settings/FileChooser.h"
#include "settings/PathLabel.h"
#include "settings/SettingRow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

ExternalToolsCard::ExternalToolsCard(AppModel &model, std::shared_ptr<FileChooser> fileChooser, QWidget *parent)
    : SettingsCard(QStringLiteral("terminal"), nullptr, parent)
    , model_(model)
    , fileChooser_(std::move(fileChooser))
    , busy_(new BusyIndicator)
{
    auto *badge = new ExternalToolStatusBadge(model_.sshKeygenStatus());
    badge->setObjectName(QStringLiteral("sshKeygenStatusBadge"));
    busy_->setObjectName(QStringLiteral("sshKeygenCheckBusy"));
    busy_->setVisible(false);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    QLabel *title = settingTitleLabel(QStringLiteral("SSH Keygen Binary"));
    // The badge moves aside for the title, never the other way round.
    title->setWordWrap(false);
    titleRow->addWidget(title);
    titleRow->addWidget(badge);
    titleRow->addWidget(busy_);
    titleRow->addStretch(1);

    auto *path = new PathLabel;
    path->setObjectName(QStringLiteral("sshKeygenPath"));
    auto *choose = new AppButton(QStringLiteral("Choose..."), QStringLiteral("folder"));
    choose->setObjectName(QStringLiteral("chooseSSHKeygenButton"));
    choose->setToolTip(QStringLiteral("Choose the ssh-keygen binary"));
    connect(choose, &AppButton::clicked, this, &ExternalToolsCard::chooseSSHKeygen);
    auto *reset = new AppButton(QStringLiteral("Reset"), QStringLiteral("arrow.counterclockwise"));
    reset->setObjectName(QStringLiteral("resetSSHKeygenButton"));
    reset->setToolTip(QStringLiteral("Reset to the default system path"));
    // Reset runs as a check so the busy indicator covers it; the task captures a model pointer,
    // not this card.
    connect(reset, &AppButton::clicked, this, [this] {
        AppModel *model = &model_;
        startCheck([model] { return model->resetSSHKeygenPath(); });
    });
    auto *toolRow = new QHBoxLayout;
    toolRow->setSpacing(12);
    toolRow->addWidget(path, 1);
    toolRow->addWidget(choose);
    toolRow->addWidget(reset);

    auto *warning = new ExternalToolWarning;
    warning->setObjectName(QStringLiteral("sshKeygenWarning"));

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(titleRow);
    layout->addWidget(settingExplanationLabel(QStringLiteral(
        "Choose the binaries used for SSH operations when they are not available at the default system path.")));
    // These spacings are 22 and 12 minus the layout's own spacing of 8, which is added between the
    // items as well.
    layout->addSpacing(22 - 8);
    layout->addLayout(toolRow);
    layout->addSpacing(12 - 8);
    layout->addWidget(warning);
    setContent(content);

    const auto showPath = [this, path, reset] {
        path->setPath(ExternalToolPath::displayPath(model_.sshKeygenPath()));
        // Reset is disabled while the stored path already equals the default ssh-keygen path.
        reset->setEnabled(model_.sshKeygenPath() != defaultPath(ExternalTool::sshKeygen));
    };
    // The badge always tells the stored path's status: that path stays in use after a refused
    // choice. What was wrong with the chosen file is said in the warning, beside what holds for
    // the stored path, until the stored path or its status changes.
    const auto showStatus = [this, badge, warning] {
        const ExternalToolStatus &stored = model_.sshKeygenStatus();
        badge->setStatus(stored);
        std::optional<QString> message = stored.warningMessage();
        // With a refused choice, the message is the refused file's warning followed by the stored
        // path's warning, or, if the stored path has none, a sentence that it stays in use. A
        // message therefore always exists in this case, and the box is shown.
        if (refusedChoice_) {
            message = refusedChoice_->warningMessage().value_or(QString()) + QLatin1Char(' ')
                + message.value_or(QStringLiteral("ssh-keygen at %1 stays in use.")
                                       .arg(ExternalToolPath::displayPath(model_.sshKeygenPath())));
        }
        // Without a message, the box is hidden and its text emptied.
        warning->setMessage(message.value_or(QString()));
        warning->setVisible(message.has_value());
    };
    const auto showStoredStatus = [this, showStatus] {
        refusedChoice_.reset();
        showStatus();
    };
    showPath();
    showStatus();
    // Both handlers run on a path change; showStoredStatus drops refusedChoice_ because the new
    // stored path supersedes it.
    connect(&model_, &AppModel::sshKeygenPathChanged, this, showPath);
    connect(&model_, &AppModel::sshKeygenPathChanged, this, showStoredStatus);
    connect(&model_, &AppModel::sshKeygenStatusChanged, this, showStoredStatus);
    // The refused status is kept until the next path or status change, while the badge still shows
    // the stored status.
    connect(&model_, &AppModel::sshKeygenPathRefused, this, [this, showStatus](const ExternalToolStatus &status) {
        refusedChoice_ = status;
        showStatus();
    });
}

void ExternalToolsCard::refreshStatus()
{
    AppModel *model = &model_;
    startCheck([model] { return model->refreshSSHKeygenStatus(); });
}

void ExternalToolsCard::chooseSSHKeygen()
{
    // The chooser opens in the folder of the current path.
    const FileChoice choice { FileChoice::Kind::file, QStringLiteral("Choose ssh-keygen Binary"),
                              QStringLiteral("Select the ssh-keygen executable used to generate keys and change "
                                             "passphrases."),
                              QStringLiteral("Use Binary"), QFileInfo(model_.sshKeygenPath()).absolutePath() };
    // The callback may run after the card is gone, so it holds a QPointer and returns if the card
    // was destroyed.
    fileChooser_->choose(this, choice, [card = QPointer(this)](const QString &path) {
        if (!card)
            return;
        AppModel *model = &card->model_;
        card->startCheck([model, path] { return model->setSSHKeygenPath(path); });
    });
}

void ExternalToolsCard::startCheck(Check check)
{
    // The check is moved into the lambda, and runCheck receives the card as a QPointer, so the
    // counter is touched only while the card exists.
    startFromView(this, &model_, [card = QPointer(this), check = std::move(check)] { return runCheck(card, check); });
}

// Takes the card as a QPointer, so the coroutine frame keeps no raw pointer to it across the
// co_await.
QCoro::Task<void> ExternalToolsCard::runCheck(QPointer<ExternalToolsCard> card, Check check)
{
    // Counted down however the check ends, unless the card is gone by then.
    struct Running {
        // The count rises when the guard is made, before the check is awaited.
        explicit Running(QPointer<ExternalToolsCard> card)
            : card(std::move(card))
        {
            this->card->setRunningChecks(this->card->runningChecks_ + 1);
        }
        // Runs when the coroutine frame ends, whether the check returns or throws; e.g. with two
        // checks in flight, the indicator stays until both have ended.
        ~Running()
        {
            if (card)
                card->setRunningChecks(card->runningChecks_ - 1);
        }
        QPointer<ExternalToolsCard> card;
    };
    const Running running(std::move(card));
    co_await check();
}

void ExternalToolsCard::setRunningChecks(int count)
{
    // The indicator follows the count: visible above zero, hidden at zero.
    runningChecks_ = count;
    busy_->setVisible(count > 0);
}

} // namespace velmora
