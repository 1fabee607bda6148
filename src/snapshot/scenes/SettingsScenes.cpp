// The Settings tab: the whole column, each ssh-keygen status, the path pill and the footer.

#include "ModelScene.h"
#include "SceneWidgets.h"
#include "SnapshotScene.h"

#include "AppModel.h"
#include "AppModelDependencies.h"
#include "keys/ExternalToolValidator.h"
#include "settings/ExternalToolsCard.h"
#include "settings/ExternalToolStatusBadge.h"
#include "settings/ExternalToolWarning.h"
#include "settings/MinimizeToMenuBarCard.h"
#include "settings/PathLabel.h"
#include "settings/QFileDialogFileChooser.h"
#include "settings/SettingsFooter.h"
#include "settings/SettingsView.h"

namespace velmora::snapshot {

namespace {

const QString longPath = QStringLiteral("/usr/local/lib/openssh/9.8p1/libexec/very/deep/folder/bin/ssh-keygen");

// The tab as the window shows it (height 0: every card at once, no scrolling).
QWidget *settings(int height, bool hasSystemTray = true)
{
    auto *scene = new ModelScene;
    auto *view = new SettingsView(scene->model(), { std::make_shared<QFileDialogFileChooser>(),
                                                    [hasSystemTray] { return hasSystemTray; } });
    view->setFixedSize(960, height > 0 ? height : view->widget()->heightForWidth(960));
    scene->setContent(view);
    return scene;
}

QWidget *statuses()
{
    QList<QWidget *> rows;
    for (const ExternalToolStatus &status :
         { ExternalToolStatus::available(longPath), ExternalToolStatus::missing(longPath),
           ExternalToolStatus::notExecutable(longPath), ExternalToolStatus::invalidBinary(longPath) }) {
        QList<QWidget *> row { new ExternalToolStatusBadge(status) };
        if (const std::optional<QString> message = status.warningMessage()) {
            auto *warning = new ExternalToolWarning(*message);
            warning->setFixedSize(520, warning->heightForWidth(520));
            row.append(warning);
        }
        rows.append(sceneRow(row, 16));
    }
    return sceneColumn(rows, 14);
}

QWidget *pathLabels()
{
    auto *shortPath = new PathLabel;
    shortPath->setPath(QStringLiteral("~/.ssh"));
    auto *cut = named(QStringLiteral("path"), new PathLabel);
    cut->setPath(longPath);
    QWidget *column = sceneColumn({ shortPath, cut });
    column->setFixedWidth(320);
    return column;
}

// Finds every ssh-keygen to be a file that does not behave like one.
class InvalidBinaryValidator final : public ExternalToolValidating {
public:
    [[nodiscard]] ExternalToolStatus status(ExternalTool, const QString &path) const override
    {
        return ExternalToolStatus::invalidBinary(path);
    }
};

// The ssh-keygen card as a check that found a wrong binary leaves it.
QWidget *invalidBinaryCard()
{
    auto *scene = new ModelScene([](AppModelDependencies &dependencies) {
        dependencies.externalToolValidator = std::make_shared<InvalidBinaryValidator>();
    });
    scene->model().setSSHKeygenStatus(ExternalToolStatus::invalidBinary(scene->model().sshKeygenPath()));
    auto *card = new ExternalToolsCard(scene->model(), std::make_shared<QFileDialogFileChooser>());
    card->setFixedSize(900, card->heightForWidth(900));
    scene->setContent(card);
    return scene;
}

QWidget *noTray()
{
    auto *scene = new ModelScene;
    scene->model().setMinimizeToMenuBarEnabled(true);
    auto *card = new MinimizeToMenuBarCard(scene->model(), false);
    card->setFixedWidth(900);
    scene->setContent(card);
    return scene;
}

const SceneRegistration registration {
    { "settings", "settings-window", [] { return settings(612); } },
    { "settings", "settings-whole", [] { return settings(0); } },
    { "settings", "minimize-no-tray", [] { return noTray(); } },
    { "settings", "ssh-keygen-statuses", statuses },
    { "settings", "ssh-keygen-card-invalid", invalidBinaryCard },
    { "settings", "path-labels", pathLabels },
    { "settings", "path-label-focus", pathLabels, Pose::focus, "path" },
    { "settings", "footer", [] { return new SettingsFooter; } },
    { "settings", "footer-link-hover", [] { return new SettingsFooter; }, Pose::hover, "openSSHLink" },
};

} // namespace

} // namespace velmora::snapshot
