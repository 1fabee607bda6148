#include "SSHKnownHostsView.h"

#include "AppModel.h"
#include "DeleteSSHKnownHostView.h"
#include "SSHKnownHostDetailView.h"
#include "SSHKnownHostsSidebar.h"
#include "ScanSSHKnownHostView.h"
#include "config/SSHWorkspacePath.h"
#include "known_hosts/SSHKnownHostsError.h"
#include "kit/feedback/ListStateContent.h"
#include "kit/panes/Divider.h"
#include "kit/controls/StartFromView.h"


namespace velmora {

namespace {

const QString knownHostsSymbol = QStringLiteral("network.badge.shield.half.filled");

} // namespace

SSHKnownHostsView::SSHKnownHostsView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , sidebar_(new SSHKnownHostsSidebar(model))
    , detail_(new SSHKnownHostDetailView(model))
{
    layOutListTab(this, sidebar_, detail_);

    const auto showEmptyState = [this] { detail_->setEmptyState(detailEmptyState()); };
    connect(&model_.knownHostsList(), &WorkspaceListBase::stateChanged, this, showEmptyState);
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, showEmptyState);
    showEmptyState();

    connect(sidebar_, &SSHKnownHostsSidebar::scanHostRequested, this, [this] {
        const QPointer<AppModel> model(&model_);
        presentSheet(SSHKnownHostsSheet::scan,
                     new ScanSSHKnownHostView(
                         SSHWorkspacePath::knownHostsDisplayPath(model_.sshDirectoryPath()),
                         [model](QString host, int port) { return model->scanKnownHost(std::move(host), port); },
                         [model](QString host, QList<SSHScannedHostKey> keys) {
                             return model->addKnownHostKeys(std::move(host), std::move(keys));
                         }));
    });
    connect(detail_, &SSHKnownHostDetailView::deleteRequested, this, [this](const SSHKnownHostEntry &entry) {
        presentSheet(SSHKnownHostsSheet::deleteEntry,
                     new DeleteSSHKnownHostView(entry, [model = QPointer<AppModel>(&model_), entry] {
                         return deleteEntry(model, entry);
                     }));
    });
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, [this] {
        if (isVisible())
            loadKnownHostsIfNeeded();
    });
}

AppEmptyStateContent SSHKnownHostsView::detailEmptyState() const
{
    const QString path = SSHWorkspacePath::knownHostsDisplayPath(model_.sshDirectoryPath());
    AppEmptyStateAction create { QStringLiteral("Create known_hosts"), QStringLiteral("plus.circle.fill"),
                                 [pane = detail_, model = &model_] {
                                     startFromView(pane, model, [model] { return model->createEmptyKnownHostsFile(); });
                                 } };
    return listStateContent(
        model_.knownHostsList().state(), model_.knownHostsErrorMessage(),
        { .loading = { QStringLiteral("Loading Known Hosts"),
                       QStringLiteral("Please wait while the app reads ") + path + '.', QStringLiteral("arrow.clockwise"),
                       std::nullopt },
          .failedTitle = QStringLiteral("Known Hosts Unavailable"),
          .missing = AppEmptyStateContent { QStringLiteral("known_hosts File Missing"),
                                            QStringLiteral("No known_hosts file was found at ") + path + '.',
                                            knownHostsSymbol, std::move(create) },
          .empty = AppEmptyStateContent { QStringLiteral("known_hosts Is Empty"),
                                          QStringLiteral("No host fingerprints were found in ") + path
                                              + QStringLiteral(". Use Scan & Add Host Key to fetch a server's key."),
                                          knownHostsSymbol, std::nullopt },
          .ready = { QStringLiteral("Select a Known Host"),
                     QStringLiteral("Choose an entry in the sidebar to inspect its host key fingerprint or remove "
                                    "stale entries."),
                     knownHostsSymbol, std::nullopt } });
}

QCoro::Task<void> SSHKnownHostsView::deleteEntry(QPointer<AppModel> model, SSHKnownHostEntry entry)
{
    if (!model)
        co_return;
    model->setSelectedKnownHostEntryID(entry.id());
    // The model removes whatever it has selected; without this very entry it would remove
    // nothing and the sheet would close as if it had.
    if (model->selectedKnownHostEntry() != entry)
        throw SSHKnownHostsError::entryNotFound();
    co_await model->deleteSelectedKnownHostEntry();
}

void SSHKnownHostsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadKnownHostsIfNeeded();
}

void SSHKnownHostsView::loadKnownHostsIfNeeded()
{
    startFromView(this, &model_, [model = &model_] { return model->loadKnownHostsIfNeeded(); });
}

void SSHKnownHostsView::presentSheet(SSHKnownHostsSheet sheet, QDialog *dialog)
{
    activeSheet_.open(sheet, dialog, this);
}

} // namespace velmora
