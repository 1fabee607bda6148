/*
 * Gives the painted scene its paint event, and lines widgets up in rows or columns inside a plain
 * box without margins.
 */
#include "SceneWidgets.h"

#include <QBoxLayout>
#include <QPainter>

namespace velmora::snapshot {

void PaintedScene::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, Theme::of(this));
}

namespace {

// The box takes the layout, and through it each widget as a child, in list order; only `spacing`
// separates them.
QWidget *lineUp(QBoxLayout *layout, const QList<QWidget *> &widgets, int spacing)
{
    auto *box = new QWidget;
    box->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

} // namespace

QWidget *sceneRow(const QList<QWidget *> &widgets, int spacing)
{
    QWidget *row = lineUp(new QHBoxLayout, widgets, spacing);
    // Controls that hug their content stay together at the start of the row.
    static_cast<QHBoxLayout *>(row->layout())->addStretch();
    return row;
}

QWidget *sceneColumn(const QList<QWidget *> &widgets, int spacing)
{
    return lineUp(new QVBoxLayout, widgets, spacing);
}

} // namespace velmora::snapshot
