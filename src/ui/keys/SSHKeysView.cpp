/*
 * Places the key sidebar and the key detail pane side by side and decides when the model is asked
 * to load keys. A load is requested when the tab is shown and when the workspace path changes
 * while the tab is visible. The model's loadKeysIfNeeded decides whether any work is needed. The
 * detail pane's empty state is rebuilt whenever the key list's state changes.
 */
#include "SSHKeysView.h"

#include "AppModel.h"
#include "SSHKeyDetailView.h"
#include "SSHKeysSidebar.h"
#include "kit/feedback/ListStateContent.h"
#include "kit/panes/Divider.h"
#include "kit/controls/StartFromView.h"


namespace velmora {

SSHKeysView::SSHKeysView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , sidebar_(new SSHKeysSidebar(model))
    , detail_(new SSHKeyDetailView(model))
{
    layOutListTab(this, sidebar_, detail_);

    const auto showEmptyState = [this] { detail_->setEmptyState(keyDetailEmptyState()); };
    connect(&model_.keyList(), &WorkspaceListBase::stateChanged, this, showEmptyState);
    // Run once so the pane has an empty state before the first change.
    showEmptyState();

    connect(&model_, &AppModel::sshDirectoryPathChanged, this, [this] {
        // A hidden tab skips the reload; its next showEvent picks up the new workspace.
        if (isVisible())
            loadKeysIfNeeded();
    });
}

ContentWidths SSHKeysView::widths() { return listTabWidths(SSHKeyDetailView::widths()); }

AppEmptyStateContent SSHKeysView::keyDetailEmptyState() const
{
    // The list state and key error are passed with the text for the loading, failed and ready
    // cases; listStateContent builds the content from them.
    return listStateContent(
        model_.keyList().state(), model_.keyErrorMessage(),
        { .loading = { QStringLiteral("Loading SSH Keys"),
                       QStringLiteral("Please wait while the app reads the selected SSH workspace."),
                       QStringLiteral("arrow.clockwise"), std::nullopt },
          .failedTitle = QStringLiteral("SSH Keys Unavailable"),
          .ready = { QStringLiteral("Select a Key"), QStringLiteral("Choose a key in the sidebar to display its details."),
                     QStringLiteral("key"), std::nullopt } });
}

void SSHKeysView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The base handler runs first, then the load request, so each time the tab comes on screen the
    // model is asked again.
    loadKeysIfNeeded();
}

void SSHKeysView::loadKeysIfNeeded()
{
    // The model's load coroutine is handed to startFromView together with this view and the model.
    startFromView(this, &model_, [model = &model_] { return model->loadKeysIfNeeded(); });
}

} // namespace velmora
