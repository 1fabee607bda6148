#include "SSHConfigView.h"

#include "AppModel.h"
#include "DeleteSSHConfigHostView.h"
#include "DeploySSHPublicKeyView.h"
#include "SSHConfigChangedOnDiskError.h"
#include "SSHConfigDetailView.h"
#include "SSHConfigEntryListModel.h"
#include "SSHConfigHostEditorView.h"
#include "SSHConfigSidebar.h"
#include "config/SSHConfigWriter.h"
#include "config/SSHWorkspacePath.h"
#include "kit/feedback/ListStateContent.h"
#include "kit/panes/Divider.h"
#include "kit/controls/StartFromView.h"
#include "kit/sheets/AppSheetDialog.h"

#include <QDialog>

#include <algorithm>
#include <memory>
#include <variant>

namespace velmora {

namespace {

// What the presses of one edit or delete sheet share.
struct SheetBlock {
    SSHConfigEntry shown;
    // Set by a press refused because the block had changed on disk. The list shows the file as it
    // is now, and the user's next press is their choice to act on the block as it now stands.
    bool wasRefused = false;
};

// The block the model now lists for a shown one, or why there is none.
using Relisted = std::variant<SSHConfigEntry, SSHConfigWriterError>;

Relisted relisted(const AppModel &model, const SSHConfigEntry &shown)
{
    try {
        return model.relistedConfigEntry(shown);
    } catch (const SSHConfigWriterError &error) {
        return error;
    }
}

// The model's change for one press: to the block as shown, or to the one now listed for it.
// With rows it replaces the block, without it deletes it.
QCoro::Task<void> blockChange(AppModel &model, const SheetBlock &block,
                              const std::optional<SSHConfigHostSaveRequest> &rows)
{
    if (rows)
        return block.wasRefused ? model.updateRelistedConfigHost(block.shown, *rows)
                                : model.updateConfigHost(block.shown, *rows);
    return block.wasRefused ? model.deleteRelistedConfigEntry(block.shown) : model.deleteConfigEntry(block.shown);
}

// One press of the edit sheet (with its rows) or the delete sheet (without).
QCoro::Task<void> pressOnBlock(AppModel &model, std::shared_ptr<SheetBlock> block,
                               std::optional<SSHConfigHostSaveRequest> rows)
{
    try {
        co_await blockChange(model, *block, rows);
    } catch (const SSHConfigWriterError &error) {
        if (error.kind() != SSHConfigWriterError::Kind::hostBlockNotFound)
            throw;
        block->wasRefused = true;
        // The list shows the file as it is now: the refusal says what the next press does to it.
        const Relisted listed = relisted(model, block->shown);
        const SSHConfigWriterError *withoutBlock = std::get_if<SSHConfigWriterError>(&listed);
        throw SSHConfigChangedOnDiskError(
            rows ? SSHConfigChangedOnDiskError::Press::saveChanges : SSHConfigChangedOnDiskError::Press::deleteEntry,
            block->shown.effectiveHost(), withoutBlock ? std::optional(*withoutBlock) : std::nullopt);
    }
}

} // namespace

SSHConfigView::SSHConfigView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , rows_(new SSHConfigEntryListModel(model, this))
    , sidebar_(new SSHConfigSidebar(model, *rows_))
    , detail_(new SSHConfigDetailView)
{
    setObjectName(QStringLiteral("configView"));
    layOutListTab(this, sidebar_, detail_);

    connect(sidebar_, &SSHConfigSidebar::addHostRequested, this, [this] { present(SSHConfigSheet::add()); });
    connect(detail_, &SSHConfigDetailView::connectRequested, this, [this](const SSHConfigEntry &entry) {
        startFromView(this, &model_,
                      [&model = model_, entry] { return model.connectInTerminal(SSHRemoteDestination::hostBlock(entry)); });
    });
    connect(detail_, &SSHConfigDetailView::copyCommandRequested, &model_,
            [this](const SSHConfigEntry &entry) { model_.copySSHCommand(entry); });
    connect(detail_, &SSHConfigDetailView::deployKeyRequested, this,
            [this](const SSHConfigEntry &entry) { present(SSHConfigSheet::deployKey(entry)); });
    connect(detail_, &SSHConfigDetailView::editRequested, this,
            [this](const SSHConfigEntry &entry) { present(SSHConfigSheet::edit(entry)); });
    connect(detail_, &SSHConfigDetailView::deleteRequested, this,
            [this](const SSHConfigEntry &entry) { present(SSHConfigSheet::deleteEntry(entry)); });

    connect(rows_, &QAbstractItemModel::modelReset, this, &SSHConfigView::updateDetail);
    connect(&model_, &AppModel::selectedConfigEntryIDChanged, this, &SSHConfigView::updateDetail);
    connect(&model_.configList(), &WorkspaceListBase::stateChanged, this, &SSHConfigView::updateEmptyState);
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, &SSHConfigView::updateEmptyState);
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, &SSHConfigView::loadIfShown);
    connect(&model_, &AppModel::configEntriesChanged, this, [this] {
        if (isSheetChangingItsBlock()) {
            // The list its own press read again: the sheet stays, with everything typed, and
            // from now on acts on the block listed under its Host line, if there is one.
            const Relisted listed = relisted(model_, *activeSheet_.current()->entry());
            const SSHConfigEntry *entry = std::get_if<SSHConfigEntry>(&listed);
            activeSheet_.rebind(entry ? std::optional(entry->id()) : std::nullopt);
            return;
        }
        const QList<SSHConfigEntry> &entries = model_.configEntries();
        activeSheet_.dismissIfGone([&](const QString &entryID) {
            return std::any_of(entries.begin(), entries.end(),
                               [&](const SSHConfigEntry &entry) { return entry.id() == entryID; });
        });
    });
    // A block of one workspace's file is no block of another's, even when a sheet has lost track
    // of it.
    connect(&model_, &AppModel::sshDirectoryPathChanged, this, [this] {
        if (const std::optional<SSHConfigSheet> sheet = activeSheet_.current(); sheet && sheet->entry())
            activeSheet_.dismiss();
    });
    updateEmptyState();
    updateDetail();
}

ContentWidths SSHConfigView::widths() { return listTabWidths(SSHConfigDetailView::widths()); }

void SSHConfigView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadIfShown();
}

void SSHConfigView::loadIfShown()
{
    if (isVisible())
        startFromView(this, &model_, [&model = model_] { return model.loadConfigIfNeeded(); });
}

void SSHConfigView::updateDetail()
{
    // The adapter's copy: looking the selection up in the model would filter the list again.
    const std::optional<int> row = rows_->rowOf(model_.selectedConfigEntryID());
    detail_->setEntry(row ? std::optional(rows_->item(*row)) : std::nullopt);
}

void SSHConfigView::updateEmptyState() { detail_->setEmptyState(detailEmptyState()); }

bool SSHConfigView::isSheetChangingItsBlock() const
{
    const std::optional<SSHConfigSheet> sheet = activeSheet_.current();
    const auto *dialog = qobject_cast<const AppSheetDialog *>(activeSheet_.sheet());
    return sheet && (sheet->kind() == SSHConfigSheet::Kind::edit || sheet->kind() == SSHConfigSheet::Kind::deleteEntry)
        && dialog && dialog->isPerforming();
}

AppEmptyStateContent SSHConfigView::detailEmptyState()
{
    const QString path = SSHWorkspacePath::configDisplayPath(model_.sshDirectoryPath());
    AppEmptyStateAction create { QStringLiteral("Create Config"), QStringLiteral("plus.circle.fill"), [this] {
                                    startFromView(this, &model_,
                                                  [&model = model_] { return model.createEmptyConfigFile(); });
                                } };
    return listStateContent(
        model_.configList().state(), model_.configErrorMessage(),
        { .loading = { QStringLiteral("Loading SSH Config"),
                       QStringLiteral("Please wait while the app reads %1.").arg(path), QStringLiteral("arrow.clockwise"),
                       std::nullopt },
          .failedTitle = QStringLiteral("SSH Config Unavailable"),
          .missing = AppEmptyStateContent { QStringLiteral("Config File Missing"),
                                            QStringLiteral("No SSH config file was found at %1.").arg(path),
                                            QStringLiteral("doc.badge.plus"), std::move(create) },
          .empty = AppEmptyStateContent {
              QStringLiteral("Config File Is Empty"),
              QStringLiteral("No Host blocks were found in %1. Press Add Host Entry to add the first host.").arg(path),
              QStringLiteral("doc.text.magnifyingglass"), std::nullopt },
          .ready = { QStringLiteral("Select a Host"),
                     QStringLiteral("Choose a host entry to inspect its SSH config fields."),
                     QStringLiteral("server.rack"), std::nullopt } });
}

void SSHConfigView::present(SSHConfigSheet sheet)
{
    std::optional<QString> item;
    if (sheet.entry())
        item = sheet.entry()->id();
    activeSheet_.present(
        sheet,
        [&] {
            emit sheetRequested(sheet);
            return makeSheet(sheet);
        },
        std::move(item));
}

QDialog *SSHConfigView::makeSheet(const SSHConfigSheet &sheet)
{
    // Each sheet works on the case's copy of the entry and is handed the model operation it runs.
    const QString configPath = SSHWorkspacePath::configDisplayPath(model_.sshDirectoryPath());
    switch (sheet.kind()) {
    case SSHConfigSheet::Kind::add:
        return new SSHConfigHostEditorView(
            configPath, model_.availableIdentityFileOptions(),
            [&model = model_](SSHConfigHostSaveRequest request) { return model.addConfigHost(std::move(request)); }, this);
    case SSHConfigSheet::Kind::edit: {
        const SSHConfigEntry &entry = *sheet.entry();
        return new SSHConfigHostEditorView(
            entry, configPath, model_.availableIdentityFileOptions(),
            [&model = model_, block = std::make_shared<SheetBlock>(SheetBlock { entry })](
                SSHConfigHostSaveRequest request) { return pressOnBlock(model, block, std::move(request)); },
            this);
    }
    case SSHConfigSheet::Kind::deleteEntry: {
        const SSHConfigEntry &entry = *sheet.entry();
        return new DeleteSSHConfigHostView(
            entry,
            [&model = model_, block = std::make_shared<SheetBlock>(SheetBlock { entry })] {
                return pressOnBlock(model, block, std::nullopt);
            },
            this);
    }
    case SSHConfigSheet::Kind::deployKey: {
        const SSHConfigEntry &entry = *sheet.entry();
        return new DeploySSHPublicKeyView(
            entry, model_.deployablePublicKeyOptions(), model_.defaultDeployPublicKeyPath(entry),
            [&model = model_](SSHRemoteDestination destination, QString publicKeyPath, QString password,
                              std::shared_ptr<DeploymentCancellation> cancellation) {
                return model.deployInApp(std::move(destination), std::move(publicKeyPath), std::move(password),
                                         std::move(cancellation));
            },
            [&model = model_](SSHRemoteDestination destination, QString publicKeyPath) {
                return model.deployInTerminal(std::move(destination), std::move(publicKeyPath));
            },
            this);
    }
    }
    return nullptr;
}

} // namespace velmora
