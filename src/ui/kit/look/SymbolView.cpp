/*
 * A fixed-size widget that paints one named symbol centred in itself. Its colour role is read from
 * the current theme on each paint.
 */
#include "kit/look/SymbolView.h"

#include "kit/look/Symbol.h"

#include <QPainter>

namespace velmora {

SymbolView::SymbolView(const QString &name, int pixelSize, ColorRole role, QSize frame, QWidget *parent)
    : QWidget(parent)
    , name_(name)
    , pixelSize_(pixelSize)
    , role_(role)
    , frame_(frame)
{
    setFixedSize(frame);
}

void SymbolView::setName(const QString &name)
{
    if (name == name_)
        return;
    name_ = name;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    // After setName with an empty name the view stays blank but keeps its size.
    if (name_.isEmpty())
        return;
    QPainter painter(this);
    Symbol::paint(painter, rect(), name_, pixelSize_, Theme::of(this).color(role_));
}

} // namespace velmora
