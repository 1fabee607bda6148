#include "shell/AppShellView.h"

#include "AppModel.h"
#include "shell/HeaderTabsView.h"
#include "kit/NotificationBannerView.h"
#include "kit/NotificationOverlay.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Theme::of(this).color(ColorRole::separator));
    }
};

} // namespace

AppShellView::AppShellView(AppModel &model, TabRoots roots, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , roots_(std::move(roots))
    , header_(new HeaderTabsView(model, this))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("appShell"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(header_);
    layout_->addWidget(new Divider(this));
    overlay_ = new NotificationOverlay(&model_, this);
    showSelectedTab();
    connect(&model_, &AppModel::selectedTabChanged, this, &AppShellView::showSelectedTab);
}

void AppShellView::showSelectedTab()
{
    if (tabRoot_) {
        // Later, not now: the tab may have been switched from inside the old root.
        layout_->removeWidget(tabRoot_);
        tabRoot_->hide();
        tabRoot_->deleteLater();
    }
    tabRoot_ = roots_.make(model_.selectedTab(), model_);
    tabRoot_->setParent(this);
    layout_->addWidget(tabRoot_, 1);
    tabRoot_->show();
    // The banner stays over the root, which as the newer child would cover it.
    overlay_->raise();
}

} // namespace velmora
