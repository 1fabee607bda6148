#include "shell/AppShellView.h"

#include "AppModel.h"
#include "shell/HeaderTabsView.h"
#include "kit/panes/Divider.h"
#include "kit/feedback/NotificationBannerView.h"
#include "kit/feedback/NotificationOverlay.h"
#include "kit/controls/SearchField.h"

#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

AppShellView::AppShellView(AppModel &model, TabRoots roots, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , roots_(std::move(roots))
    , widths_(roots_.widths())
    , header_(new HeaderTabsView(model, this))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("appShell"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(header_);
    layout_->addWidget(new Divider(Qt::Horizontal, this));
    overlay_ = new NotificationOverlay(&model_, this);
    showSelectedTab();
    connect(&model_, &AppModel::selectedTabChanged, this, &AppShellView::showSelectedTab);

    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        if (auto *search = tabRoot_ ? tabRoot_->findChild<SearchField *>() : nullptr)
            search->focusForTyping();
    });
}

QSize AppShellView::sizeHint() const
{
    const QSize content = QWidget::sizeHint();
    return { std::max(content.width(), widths_.preferred), content.height() };
}

QSize AppShellView::minimumSizeHint() const
{
    const QSize content = QWidget::minimumSizeHint();
    return { std::max(content.width(), widths_.minimum), std::max(content.height(), tallestMinimum_) };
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
    // The window keeps the height a tab needed: going to a shorter tab does not let it shrink
    // below what the others need, so that coming back does not make it grow.
    tallestMinimum_ = std::max(tallestMinimum_, layout_->minimumSize().height());
    // The banner stays over the root, which as the newer child would cover it.
    overlay_->raise();
}

} // namespace velmora
