#pragma once

#include "AwaitTask.h"
#include "FakeServices.h"
#include "ModelTest.h"
#include "SheetTesting.h"
#include "TempWorkspace.h"
#include "WidgetHarness.h"

#include "AppModel.h"
#include "config/SSHConfigStorage.h"
#include "config/SSHConfigView.h"
#include "config/SSHWorkspaceValidator.h"
#include "kit/controls/AppButton.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace velmora::test {

// The Config tab over a model with the real config storage, in a workspace of its own; every
// other service answers at once.
struct RealConfigTab {
    explicit RealConfigTab(const QByteArray &config)
    {
        workspace.write(QStringLiteral("config"), config, 0600);
        fakes.answerEverything();
        fakes.settings->values.insert(QStringLiteral("sshDirectoryPath"), workspace.path());
        model = std::make_unique<AppModel>(
            QList<SSHKeyItem> {}, QList<SSHConfigEntry> {}, std::nullopt,
            AppModelDependencies(fakes.keyStorage, std::make_shared<SSHConfigStorage>(), fakes.knownHostsStorage,
                                 fakes.agentService, fakes.hostReachabilityChecker, fakes.keyActions, fakes.preferences,
                                 std::make_shared<SSHWorkspaceValidator>(), fakes.externalToolValidator,
                                 fakes.remoteActuator, fakes.confirmer));
        settleBackgroundChecks();
        awaitTask(model->loadConfigIfNeeded());
    }
    ~RealConfigTab() { settleBackgroundChecks(); }

    // Shows the Config tab over the model and opens the sheet its button named `button` opens.
    template<typename Sheet>
    Sheet *openFromConfigTab(const char *button)
    {
        auto *tab = new SSHConfigView(*model);
        tab->setFixedSize(960, 620);
        harness.show(tab);
        harness.click(tab->findChild<AppButton *>(QLatin1String(button)));
        auto *sheet = tab->findChild<Sheet *>();
        EXPECT_NE(sheet, nullptr);
        if (sheet)
            EXPECT_TRUE(activate(sheet));
        return sheet;
    }

    // Presses the sheet's default button and waits until the run ends with the error line reading
    // `error`; false when the sheet closed or read something else.
    template<typename Sheet>
    [[nodiscard]] bool pressUntilRefusedWith(const QPointer<Sheet> &sheet, const QString &error)
    {
        // The sheet grows by an error line already shown before a person can reach for the button.
        QApplication::processEvents();
        harness.click(sheet->defaultButton());
        return WidgetHarness::waitUntil([&] {
            return !sheet
                || (!sheet->isPerforming() && sheet->errorLine()->isVisible() && sheet->errorLine()->text() == error);
        }) && sheet;
    }

    // What `ssh -G` makes of the alias with the workspace's config.
    [[nodiscard]] QString sshG(const QString &alias) const
    {
        const ToolRun run = runTool(QStringLiteral("ssh"),
                                    { "-G", "-F", workspace.filePath("config"), "-o", "CanonicalizeHostname=no", "-o",
                                      "BatchMode=yes", "--", alias });
        return QString::fromUtf8(run.output);
    }

    WidgetHarness harness;
    TempWorkspace workspace;
    FakeServices fakes;
    std::unique_ptr<AppModel> model;
};

} // namespace velmora::test
