/*
 * Builds the Known Hosts tab from a sidebar and a detail pane laid out side by side, both bound to
 * the shared AppModel. The detail pane's placeholder is rebuilt from the list state, the error
 * message and the workspace path whenever any of these change. The sidebar's scan request and the
 * detail pane's delete request each open a sheet through activeSheet_, and a change in the model's
 * entries dismisses a delete sheet whose entry id is gone. Loading goes through the model's
 * loadKnownHostsIfNeeded on every show, and on a workspace change while the tab is visible.
 */
#include "SSHKnownHostsView.h"

#include "AppModel.h"
#include "DeleteSSHKnownHostView.h"
#include "SSHKnownHostDetailView.h"
#include "SSHKnownHostsSidebar.h"
#include "ScanSSHKnownHostView.h"
#include "config/SSHWorkspacePath.h"
#include "kit/feedback/ListStateContent.h"
#include "kit/panes/Divider.h"
#include "kit/controls/StartFromView.h"

#include <QPointer>

#include <algorithm>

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

    // Both the list state and the ssh directory feed the placeholder, since the path is quoted in
    // its text, so either change rebuilds it; the direct call sets it before any signal fires.
    const auto showEmptyState = [this] { detail_->setEmptyState(detailEmptyState()); };
    connect(&model_.knownHostsList(), &WorkspaceListBase::stateChanged, this, showEmptyState);
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, showEmptyState);
    showEmptyState();

    // The scan sheet is built only when it is presented, so its subtitle is the known_hosts path
    // at that moment.
    connect(sidebar_, &SSHKnownHostsSidebar::scanHostRequested, this, [this] {
        activeSheet_.present(SSHKnownHostsSheet::scan, [this] {
            // The sheet's two actions capture only a QPointer to the model, not this view.
            const QPointer<AppModel> model(&model_);
            return new ScanSSHKnownHostView(
                SSHWorkspacePath::knownHostsDisplayPath(model_.sshDirectoryPath()),
                [model](QString host, int port) { return model->scanKnownHost(std::move(host), port); },
                [model](QString host, QList<SSHScannedHostKey> keys) {
                    return model->addKnownHostKeys(std::move(host), std::move(keys));
                });
        });
    });
    // The delete sheet is presented with the entry's id as its key, which dismissIfGone later
    // checks against the reloaded entries.
    connect(detail_, &SSHKnownHostDetailView::deleteRequested, this, [this](const SSHKnownHostEntry &entry) {
        activeSheet_.present(
            SSHKnownHostsSheet::deleteEntry,
            [&] {
                // The confirm action captures the entry by value, so it names the same entry
                // whenever the sheet runs it.
                return new DeleteSSHKnownHostView(entry, [&model = model_, entry] { return model.deleteKnownHostEntry(entry); });
            },
            entry.id());
    });
    // The predicate answers whether an entry with the sheet's id is still loaded; e.g. with
    // entries whose ids are a and b, it returns false for c.
    connect(&model_, &AppModel::knownHostEntriesChanged, this, [this] {
        const QList<SSHKnownHostEntry> &entries = model_.knownHostEntries();
        activeSheet_.dismissIfGone([&](const QString &entryID) {
            return std::any_of(entries.begin(), entries.end(),
                               [&](const SSHKnownHostEntry &entry) { return entry.id() == entryID; });
        });
    });
    // A workspace change reloads only while the tab is on screen; a hidden tab loads on its next
    // show event instead.
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, [this] {
        if (isVisible())
            loadKnownHostsIfNeeded();
    });
}

// Maps the list state and error message onto the listStateContent cases; the path is resolved once
// and quoted in the loading, missing and empty texts.
AppEmptyStateContent SSHKnownHostsView::detailEmptyState() const
{
    const QString path = SSHWorkspacePath::knownHostsDisplayPath(model_.sshDirectoryPath());
    // The create action captures the pane and a model pointer rather than this view, and starts
    // createEmptyKnownHostsFile from the detail pane.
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

void SSHKnownHostsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every show asks for a load; whether anything is read is left to the model.
    loadKnownHostsIfNeeded();
}

void SSHKnownHostsView::loadKnownHostsIfNeeded()
{
    // The model is captured as a pointer, and the coroutine is started through startFromView with
    // this view and the model.
    startFromView(this, &model_, [model = &model_] { return model->loadKnownHostsIfNeeded(); });
}

} // namespace velmora
