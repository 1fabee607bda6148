// The Settings tab: the whole column, each ssh-keygen status, the cards at work, the path pill
// and the footer.

#include "HeldWaits.h"
#include "ModelScene.h"
#include "SceneWidgets.h"
#include "SnapshotScene.h"

#include "AppModel.h"
#include "AppModelDependencies.h"
#include "common/SerialExecutor.h"
#include "keys/ExternalToolValidator.h"
#include "known_hosts/SSHKnownHostsStorageManaging.h"
#include "kit/controls/AppButton.h"
#include "settings/ExternalToolsCard.h"
#include "settings/ExternalToolStatusBadge.h"
#include "settings/ExternalToolWarning.h"
#include "settings/FileChooser.h"
#include "settings/MinimizeToMenuBarCard.h"
#include "settings/PathLabel.h"
#include "settings/QFileDialogFileChooser.h"
#include "settings/SSHDirectoryCard.h"
#include "settings/SettingsFooter.h"
#include "settings/SettingsView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace velmora::snapshot {

namespace {

const QString longPath = QStringLiteral("/usr/local/lib/openssh/9.8p1/libexec/very/deep/folder/bin/ssh-keygen");

// The tab as the window shows it (height 0: every card at once, no scrolling).
QWidget *settings(int height, bool hasSystemTray = true)
{
    auto *scene = new ModelScene;
    auto *view = new SettingsView(scene->model(), { .fileChooser = std::make_shared<QFileDialogFileChooser>(),
                                                    .hasSystemTray = [hasSystemTray] { return hasSystemTray; } });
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

// Answers every choice at once with one path, as a person who picks it.
class AnsweringFileChooser final : public FileChooser {
public:
    explicit AnsweringFileChooser(QString path)
        : path_(std::move(path))
    {
    }
    void choose(QWidget *, const FileChoice &, Chosen chosen) override { chosen(path_); }

private:
    QString path_;
};

// The ssh-keygen card after the user chose a file that is not ssh-keygen, checked as in
// production: the stored one stays in use, and its badge with it.
QWidget *refusedChoiceCard()
{
    auto *scene = new ModelScene;
    QFile standIn(QDir(scene->folderPath()).absoluteFilePath(QStringLiteral("not-ssh-keygen")));
    if (!standIn.open(QIODevice::WriteOnly) || standIn.write("#!/bin/sh\necho 'usage: not-ssh-keygen'\n") < 0)
        throw std::runtime_error("Cannot write the stand-in ssh-keygen.");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto *card = new ExternalToolsCard(scene->model(), std::make_shared<AnsweringFileChooser>(standIn.fileName()));
    // The model's first check of the stored path lands first, as it would long before a choice.
    detail::backgroundPool()->waitForDone();
    QApplication::processEvents();

    card->findChild<AppButton *>(QStringLiteral("chooseSSHKeygenButton"))->click();
    const auto *warning = card->findChild<ExternalToolWarning *>(QStringLiteral("sshKeygenWarning"));
    const QDeadlineTimer deadline(30'000);
    while ((card->isChecking() || !warning->message().contains(QStringLiteral("not-ssh-keygen")))
           && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    card->setFixedSize(900, card->heightForWidth(900));
    scene->setContent(card);
    return scene;
}

// Checks ssh-keygen as in production, except that a check begun while held waits until released.
class HeldValidator final : public ExternalToolValidating {
public:
    [[nodiscard]] ExternalToolStatus status(ExternalTool tool, const QString &path) const override
    {
        ++running_;
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return !held_; });
        }
        ExternalToolStatus status = validator_.status(tool, path);
        --running_;
        return status;
    }
    void hold()
    {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    [[nodiscard]] bool isRunning() const { return running_ > 0; }

private:
    ExternalToolValidator validator_;
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    mutable std::atomic<int> running_ = 0;
    bool held_ = false;
};

// Known hosts whose loads stay open until released, and then fail; the rest is production's.
class HeldKnownHostsStorage final : public SSHKnownHostsStorageManaging {
public:
    explicit HeldKnownHostsStorage(std::shared_ptr<SSHKnownHostsStorageManaging> storage)
        : storage_(std::move(storage))
    {
    }

    // The held loads end before this returns.
    void release() { waits_.release(); }

    QCoro::Task<QList<SSHKnownHostEntry>> loadEntries(QString) override
    {
        co_await waits_.wait();
        throw std::runtime_error("The scene was closed.");
    }
    QCoro::Task<void> deleteEntry(SSHKnownHostEntry entry, QString directoryPath, int backupLimit) override
    {
        return storage_->deleteEntry(entry, directoryPath, backupLimit);
    }
    QCoro::Task<QList<SSHScannedHostKey>> scanHost(QString host, int port) override
    {
        return storage_->scanHost(host, port);
    }
    QCoro::Task<QList<SSHScannedHostKey>> addHostKeys(QList<SSHScannedHostKey> keys, QString directoryPath,
                                                      int backupLimit) override
    {
        return storage_->addHostKeys(keys, directoryPath, backupLimit);
    }
    QCoro::Task<void> createEmptyKnownHosts(QString directoryPath) override
    {
        return storage_->createEmptyKnownHosts(directoryPath);
    }

private:
    std::shared_ptr<SSHKnownHostsStorageManaging> storage_;
    HeldWaits waits_;
};

// The two path cards while the workspace switches to another folder and ssh-keygen is checked:
// a spinner beside each, "Choose Folder..." disabled.
class CardsAtWorkScene : public ModelScene {
public:
    CardsAtWorkScene()
        : CardsAtWorkScene(std::make_shared<Held>())
    {
    }
    ~CardsAtWorkScene() override
    {
        // Everything held ends while the cards and the model are still there to take the outcome.
        held_->knownHosts->release();
        held_->validator->release();
        const QDeadlineTimer deadline(30'000);
        while ((held_->validator->isRunning() || tool_->isChecking() || model().isChangingSSHDirectory())
               && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

private:
    struct Held {
        std::shared_ptr<HeldValidator> validator = std::make_shared<HeldValidator>();
        std::shared_ptr<HeldKnownHostsStorage> knownHosts;
    };

    // The services are made while the base builds the model, before this scene's members exist.
    explicit CardsAtWorkScene(const std::shared_ptr<Held> &held)
        : ModelScene([held](AppModelDependencies &dependencies) {
            dependencies.externalToolValidator = held->validator;
            held->knownHosts = std::make_shared<HeldKnownHostsStorage>(dependencies.knownHostsStorage);
            dependencies.knownHostsStorage = held->knownHosts;
        })
        , held_(held)
    {
        const QString otherFolder = QDir(workspacePath()).absoluteFilePath(QStringLiteral("../work"));
        QDir().mkpath(otherFolder);
        auto *directory = new SSHDirectoryCard(model(), std::make_shared<AnsweringFileChooser>(otherFolder));
        tool_ = new ExternalToolsCard(model(), std::make_shared<QFileDialogFileChooser>());
        for (SettingsCard *card : { static_cast<SettingsCard *>(directory), static_cast<SettingsCard *>(tool_) })
            card->setFixedSize(900, card->heightForWidth(900));
        setContent(sceneColumn({ directory, tool_ }, 18));

        held_->validator->hold();
        tool_->refreshStatus();
        directory->findChild<AppButton *>(QStringLiteral("chooseFolderButton"))->click();
    }

    std::shared_ptr<Held> held_;
    ExternalToolsCard *tool_ = nullptr;
};

QWidget *noTray()
{
    auto *scene = new ModelScene;
    scene->model().setMinimizeToMenuBarEnabled(true);
    auto *card = new MinimizeToMenuBarCard(scene->model(), [] { return false; });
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
    { "settings", "ssh-keygen-card-refused-choice", refusedChoiceCard },
    { "settings", "cards-at-work", [] { return new CardsAtWorkScene; } },
    { "settings", "path-labels", pathLabels },
    { "settings", "path-label-focus", pathLabels, Pose::focus, "path" },
    { "settings", "footer", [] { return new SettingsFooter; } },
    { "settings", "footer-link-hover", [] { return new SettingsFooter; }, Pose::hover, "openSSHLink" },
};

} // namespace

} // namespace velmora::snapshot
