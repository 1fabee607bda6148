/*
 * Paints one-pixel separator lines, and lays out list tabs as a row of sidebar, vertical divider
 * and detail pane with no margins or spacing; listTabWidths adds up the same three widths.
 */
#include "kit/panes/Divider.h"

#include "kit/panes/AppSidebarPanel.h"
#include "kit/look/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace velmora {

Divider::Divider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    if (orientation == Qt::Vertical) {
        setFixedWidth(1);
        // One pixel across and expanding along its length, so a layout never widens the line.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::of(this).color(ColorRole::separator));
}

ContentWidths listTabWidths(ContentWidths detail)
{
    // Sidebar content plus padding on both sides, plus 1 for the divider.
    const int sidebar = AppSidebarPanel::contentWidth + 2 * AppSidebarPanel::padding + 1;
    return { sidebar + detail.minimum, sidebar + detail.preferred };
}

void layOutListTab(QWidget *tab, QWidget *sidebar, QWidget *detail)
{
    auto *row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar);
    row->addWidget(new Divider(Qt::Vertical));
    // Only the detail pane stretches, so the sidebar keeps its own width.
    row->addWidget(detail, 1);
}

} // namespace velmora
