#include "kit/sheets/SheetScrollArea.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace velmora {

namespace {

int heightAt(const QWidget *content, int width, bool least)
{
    if (const QLayout *layout = content->layout()) {
        if (layout->hasHeightForWidth())
            return least ? layout->totalMinimumHeightForWidth(width) : layout->totalHeightForWidth(width);
        return least ? layout->totalMinimumSize().height() : layout->totalSizeHint().height();
    }
    if (content->hasHeightForWidth())
        return content->heightForWidth(width);
    return least ? content->minimumSizeHint().height() : content->sizeHint().height();
}

} // namespace

SheetScrollArea::SheetScrollArea(QWidget *content, int sideInset, QWidget *parent)
    : QScrollArea(parent)
    , sideInset_(sideInset)
{
    setFrameShape(QFrame::NoFrame);
    // Sized by fit(): a resizable area would never give the content less than its preferred
    // height for its width, so a list in it could not give up rows before the whole scrolls.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setViewportMargins(sideInset_, 0, sideInset_, 0);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
}

int SheetScrollArea::barWidth() const { return verticalScrollBar()->sizeHint().width(); }

int SheetScrollArea::contentWidth(int width, bool scrolling) const
{
    if (!scrolling)
        return width - 2 * sideInset_;
    return width - sideInset_ - std::max(sideInset_, barWidth());
}

int SheetScrollArea::wantedHeight(int width) const { return heightAt(widget(), contentWidth(width, false), false); }

int SheetScrollArea::leastHeight(int width) const { return heightAt(widget(), contentWidth(width, false), true); }

void SheetScrollArea::fit(int width, int height)
{
    const bool scrolling = leastHeight(width) > height;
    setVerticalScrollBarPolicy(scrolling ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The bar takes the inset's room beside the content, as far as there is room.
    setViewportMargins(sideInset_, 0, scrolling ? std::max(0, sideInset_ - barWidth()) : sideInset_, 0);
    setFixedHeight(height);
    const int inner = contentWidth(width, scrolling);
    widget()->resize(inner, std::max(height, heightAt(widget(), inner, true)));
}

bool SheetScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        emit contentChanged();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace velmora
