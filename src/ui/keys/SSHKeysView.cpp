#include "SSHKeysView.h"

#include "AppModel.h"
#include "SSHKeyDetailView.h"
#include "SSHKeysSidebar.h"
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
    connect(&model_, &AppModel::isLoadingKeysChanged, this, showEmptyState);
    connect(&model_, &AppModel::keyErrorMessageChanged, this, showEmptyState);
    showEmptyState();

    connect(&model_, &AppModel::sshDirectoryPathChanged, this, [this] {
        if (isVisible())
            loadKeysIfNeeded();
    });
}

ContentWidths SSHKeysView::widths() { return listTabWidths(SSHKeyDetailView::widths()); }

AppEmptyStateContent SSHKeysView::keyDetailEmptyState() const
{
    if (model_.isLoadingKeys()) {
        return { QStringLiteral("Loading SSH Keys"), QStringLiteral("Please wait while the app reads the selected SSH workspace."),
                 QStringLiteral("arrow.clockwise"), std::nullopt };
    }
    if (const std::optional<QString> &error = model_.keyErrorMessage())
        return { QStringLiteral("SSH Keys Unavailable"), *error, QStringLiteral("exclamationmark.triangle"), std::nullopt };
    return { QStringLiteral("Select a Key"), QStringLiteral("Choose a key in the sidebar to display its details."),
             QStringLiteral("key"), std::nullopt };
}

void SSHKeysView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadKeysIfNeeded();
}

void SSHKeysView::loadKeysIfNeeded()
{
    startFromView(this, &model_, [model = &model_] { return model->loadKeysIfNeeded(); });
}

} // namespace velmora
