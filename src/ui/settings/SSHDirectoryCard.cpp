/*
 * Shows the workspace directory path, a busy spinner and a folder button, laid out by hand under
 * the setting's title and explanation. The path, spinner and button are redrawn from the model's
 * signals. A folder picked through the FileChooser is handed to the model's changeSSHDirectory
 * through startFromView.
 */
#include "settings/SSHDirectoryCard.h"

#include "AppModel.h"
#include "config/SSHWorkspacePath.h"
#include "kit/controls/AppButton.h"
#include "kit/controls/BusyIndicator.h"
#include "kit/controls/StartFromView.h"
#include "settings/FileChooser.h"
#include "settings/PathLabel.h"
#include "settings/SettingRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

SSHDirectoryCard::SSHDirectoryCard(AppModel &model, std::shared_ptr<FileChooser> fileChooser, QWidget *parent)
    : SettingsCard(QStringLiteral("folder.badge.gearshape"), nullptr, parent)
    , model_(model)
    , fileChooser_(std::move(fileChooser))
{
    auto *path = new PathLabel;
    path->setObjectName(QStringLiteral("sshDirectoryPath"));
    auto *busy = new BusyIndicator;
    busy->setObjectName(QStringLiteral("sshDirectoryBusy"));
    auto *choose = new AppButton(QStringLiteral("Choose Folder..."), QStringLiteral("folder"));
    choose->setObjectName(QStringLiteral("chooseFolderButton"));
    choose->setToolTip(QStringLiteral("Choose the SSH workspace directory"));
    connect(choose, &AppButton::clicked, this, &SSHDirectoryCard::chooseFolder);

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(12);
    pathRow->addWidget(path, 1);
    pathRow->addWidget(busy);
    pathRow->addWidget(choose);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Uses the same title and explanation labels as SettingRow, since here a path row goes beneath
    // the texts rather than a control beside them.
    layout->addWidget(settingTitleLabel(QStringLiteral("SSH Keys Directory")));
    layout->addWidget(settingExplanationLabel(QStringLiteral("The app lists and manages SSH keys from this directory.")));
    // Adds 14 pixels to the layout's spacing of 8, giving a 22-pixel gap above the path row.
    layout->addSpacing(22 - 8);
    layout->addLayout(pathRow);
    setContent(content);

    // The path shown is SSHWorkspacePath's display form of the model's path, not the stored
    // string.
    const auto showPath = [this, path] { path->setPath(SSHWorkspacePath::displayPath(model_.sshDirectoryPath())); };
    // While a change runs, the spinner shows and the button is disabled, so a second folder cannot
    // be picked until the first has been handled.
    const auto showChange = [this, busy, choose] {
        busy->setVisible(model_.isChangingSSHDirectory());
        choose->setEnabled(!model_.isChangingSSHDirectory());
    };
    // Both run once now for the state at construction, then on each model signal. With this card
    // as context, the connections end when the card is deleted.
    showPath();
    showChange();
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, showPath);
    connect(&model_, &AppModel::isChangingSSHDirectoryChanged, this, showChange);
}

void SSHDirectoryCard::chooseFolder()
{
    // The dialog starts in the directory currently in use.
    const FileChoice choice { FileChoice::Kind::directory, QStringLiteral("Choose SSH Directory"),
                              QStringLiteral("Select the directory that contains SSH keys and the SSH config file."),
                              QStringLiteral("Use Directory"), model_.sshDirectoryPath() };
    // The model pointer is captured by value because the answer comes after chooseFolder returns.
    // The card is held through QPointer so that a card deleted meanwhile is not used.
    AppModel *model = &model_;
    fileChooser_->choose(this, choice, [card = QPointer(this), model](const QString &path) {
        if (card)
            startFromView(card, model, [model, path] { return model->changeSSHDirectory(path); });
    });
}

} // namespace velmora
