/*
 * Paints a rounded card behind a vertical layout of children, with the spacing and the equal
 * padding on all four sides given at construction.
 */
#include "kit/panes/InfoCard.h"

#include "kit/look/RoundedShape.h"
#include "kit/look/SecondarySurfaceBackground.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

InfoCard::InfoCard(int spacing, int padding, QWidget *parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setSpacing(spacing);
    layout_->setContentsMargins(padding, padding, padding, padding);
}

void InfoCard::addWidget(QWidget *widget) { layout_->addWidget(widget); }

void InfoCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Theme theme = Theme::of(this);
    SecondarySurfaceBackground::paint(painter, rect(), cornerRadius, theme);
    // The border is painted after the fill, so the fill never covers it.
    RoundedShape(rect(), cornerRadius).strokeInside(painter, theme.color(ColorRole::quaternary));
}

} // namespace velmora
