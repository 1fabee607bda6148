// The Config tab: the host list with every dot, a selected row and a long user, the detail pane,
// and the loading, missing, empty and error states.

#include "HeldServiceScene.h"
#include "HeldWaits.h"
#include "ModelScene.h"
#include "SnapshotScene.h"

#include "AppModel.h"
#include "AppModelDependencies.h"
#include "config/SSHConfigEntryList.h"
#include "config/SSHConfigEntryListModel.h"
#include "config/SSHConfigStorageManaging.h"
#include "config/SSHConfigView.h"
#include "kit/lists/AppListView.h"

#include <stdexcept>

namespace velmora::snapshot {

namespace {

using Status = SSHConfigHostReachabilityStatus;

// The id is "lineNumber:host" and each field's id adds its position: block("db", two directives,
// 8) gives "8:db", and fields "8:db:0", "8:db:1" and "8:db:2", since fields.size() counts those
// already appended.
SSHConfigEntry block(const QString &host, const QList<std::pair<QString, QString>> &directives, int lineNumber)
{
    const QString id = QStringLiteral("%1:%2").arg(lineNumber).arg(host);
    QList<SSHConfigField> fields { { id + QStringLiteral(":0"), QStringLiteral("Host"), host, QStringLiteral("host") } };
    for (const auto &[name, value] : directives)
        fields.append({ QStringLiteral("%1:%2").arg(id).arg(fields.size()), name, value, name.toLower() });
    return SSHConfigEntry::assembled(id, host, lineNumber, fields, id);
}

// Other functions use these by index: rows 0 to 4 get host statuses, row 3 has the long user and
// row 5 is the wildcard block.
QList<SSHConfigEntry> sampleBlocks()
{
    return {
        // Shown as ssh reads the lines: without their trailing comments.
        block(QStringLiteral("web-production # eu-west"),
              { { QStringLiteral("HostName"), QStringLiteral("web-1.example.com") },
                { QStringLiteral("User"), QStringLiteral("deploy # shared account") },
                { QStringLiteral("Port"), QStringLiteral("2222") },
                { QStringLiteral("IdentityFile"), QStringLiteral("~/.ssh/id_ed25519") },
                { QStringLiteral("ProxyJump"), QStringLiteral("bastion.example.com:22,jump-2.example.com:2200") } },
              1),
        block(QStringLiteral("db"), { { QStringLiteral("HostName"), QStringLiteral("10.0.4.12") },
                                      { QStringLiteral("User"), QStringLiteral("postgres") } },
              8),
        block(QStringLiteral("bastion"), { { QStringLiteral("HostName"), QStringLiteral("bastion.example.com") } }, 12),
        block(QStringLiteral("build-agent-with-a-rather-long-alias-name"),
              { { QStringLiteral("HostName"), QStringLiteral("192.168.20.31") },
                { QStringLiteral("User"), QStringLiteral("continuous-integration") } },
              15),
        block(QStringLiteral("legacy"), { { QStringLiteral("HostName"), QStringLiteral("old.example.net") } }, 19),
        block(QStringLiteral("*.internal"), { { QStringLiteral("User"), QStringLiteral("ops") } }, 22),
    };
}

// Config storage whose loads stay open until the scene goes, so that the tab shows a load in
// progress; everything else is the production storage's.
class HeldConfigStorage final : public SSHConfigStorageManaging {
public:
    // The production storage, which does everything but the loads.
    void wrap(std::shared_ptr<SSHConfigStorageManaging> storage) { storage_ = std::move(storage); }

    // Ends every held load with an error; they finish before this returns.
    void release() { waits_.release(); }

    // The directory is ignored; once the waits are released the task ends with this error, and
    // none of the entries are returned.
    QCoro::Task<QList<SSHConfigEntry>> loadEntries(QString) override
    {
        co_await waits_.wait();
        throw std::runtime_error("The scene was closed.");
    }
    // storage_ is set by wrap(), which HeldServiceScene calls while the model is built, before the
    // model can call this.
    QCoro::Task<void> apply(SSHConfigMutation mutation, QString directoryPath,
                            SSHConfigHostPropertyIndentation propertyIndentation, int backupLimit) override
    {
        return storage_->apply(std::move(mutation), directoryPath, propertyIndentation, backupLimit);
    }
    QCoro::Task<void> createEmptyConfig(QString directoryPath) override
    {
        return storage_->createEmptyConfig(directoryPath);
    }

private:
    std::shared_ptr<SSHConfigStorageManaging> storage_;
    // Shared by every load of this storage, so one release ends them all.
    HeldWaits waits_;
};

// A scene whose config loads never end while it is shown.
using LoadingScene = HeldServiceScene<HeldConfigStorage, &AppModelDependencies::configStorage>;

enum class State { list, missing, empty, error };

// selectedRow indexes the sample blocks, so the states other than list, whose list is empty, take
// only nullopt.
QWidget *configTab(State state, std::optional<int> selectedRow)
{
    auto *scene = new ModelScene;
    AppModel &model = scene->model();
    const QList<SSHConfigEntry> blocks = state == State::list ? sampleBlocks() : QList<SSHConfigEntry> {};
    // Both the original and the current entries get the same list.
    model.setOriginalConfigEntries(blocks);
    model.setConfigEntries(blocks);
    model.setSelectedConfigEntryID(selectedRow ? std::optional(blocks.at(*selectedRow).id()) : std::nullopt);
    if (state == State::list) {
        // Statuses go to the first five rows only, so row 2, bastion, shows checking and the
        // wildcard block at row 5 has none.
        const Status statuses[] = { Status::reachable, Status::unreachable, Status::checking, Status::error, Status::reachable };
        QHash<QString, Status> shown;
        for (int row = 0; row < 5; ++row)
            shown.insert(blocks.at(row).id(), statuses[row]);
        model.setConfigHostStatuses(shown);
    }
    // Set in every state, false except for missing.
    model.setConfigFileMissing(state == State::missing);
    if (state == State::error)
        model.setConfigErrorMessage(QStringLiteral("Unable to load SSH config: config is not valid UTF-8 text."));
    // Loaded already: showing the tab reads nothing from the scene's folder.
    model.setLoadedConfigDirectoryPath(model.sshDirectoryPath());
    auto *view = new SSHConfigView(model);
    // A fixed size, so every picture of the tab has the same dimensions.
    view->setFixedSize(960, 620);
    scene->setContent(view);
    return scene;
}

// Three rows, the first selected, the pointer over the middle one.
QWidget *hoveredRow()
{
    auto *scene = new ModelScene;
    AppModel &model = scene->model();
    const QList<SSHConfigEntry> blocks = sampleBlocks().mid(0, 3);
    model.setOriginalConfigEntries(blocks);
    model.setConfigEntries(blocks);
    model.setSelectedConfigEntryID(blocks.first().id());
    model.setConfigHostStatuses({ { blocks.at(0).id(), Status::reachable }, { blocks.at(1).id(), Status::unreachable } });
    // The list model's parent is the scene, so the scene's destructor deletes it with the other
    // direct children, while the model is still there.
    auto *list = new SSHConfigEntryList(model, *new SSHConfigEntryListModel(model, scene));
    list->setObjectName(QStringLiteral("configHostRows"));
    // Two row spacings plus the size hint of each of the three rows, so exactly those rows fit
    // with no scrolling.
    int height = 2 * SSHConfigEntryList::rowSpacing;
    for (int row = 0; row < 3; ++row)
        height += list->view()->sizeHintForRow(row);
    list->setFixedSize(320, height);
    scene->setContent(list);
    return scene;
}

// The load started here waits in the held storage, so the view shows it in progress. When the
// scene goes, the view is deleted first, then the release ends the load with its error while the
// model remains.
QWidget *loading()
{
    // LoadingScene replaces the model's config storage before the model is built.
    auto *scene = new LoadingScene;
    scene->model().loadConfig();
    auto *view = new SSHConfigView(scene->model());
    view->setFixedSize(960, 620);
    scene->setContent(view);
    return scene;
}

// Each tab scene builds its own model, and the selected row comes from its index in the sample
// blocks, 5 being *.internal.
const SceneRegistration registration {
    { "config", "tab-selected", [] { return configTab(State::list, 0); } },
    { "config", "tab-selected-long-user", [] { return configTab(State::list, 3); } },
    { "config", "tab-wildcard", [] { return configTab(State::list, 5); } },
    { "config", "tab-none-selected", [] { return configTab(State::list, std::nullopt); } },
    { "config", "row-hover", [] { return hoveredRow(); }, Pose::hover, "configHostRows" },
    { "config", "tab-missing", [] { return configTab(State::missing, std::nullopt); } },
    { "config", "tab-empty", [] { return configTab(State::empty, std::nullopt); } },
    { "config", "tab-error", [] { return configTab(State::error, std::nullopt); } },
    { "config", "tab-loading", [] { return loading(); } },
};

} // namespace

} // namespace velmora::snapshot
