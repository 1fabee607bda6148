/*
 * Lays out visible items left to right in rows, wrapping when the next item's hint width plus
 * spacing passes the room, and widens each row's items to fill its width. A single routine,
 * arrange, serves both height queries (heightForWidth, with place off) and placement (setGeometry,
 * with place on), so the reported height always matches the placed rows. rowCount repeats the same
 * wrapping rule without geometry. The layout owns its items and deletes them on destruction.
 */
#include "kit/panes/ButtonRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace velmora {

ButtonRowLayout::ButtonRowLayout(QWidget *parent)
    : QLayout(parent)
{
}

ButtonRowLayout::~ButtonRowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ButtonRowLayout::addItem(QLayoutItem *item) { items_.append(item); }

// QList::value gives null for an index out of range, as QLayout expects from itemAt.
QLayoutItem *ButtonRowLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem *ButtonRowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

// A zero-height rect: only the width matters for wrapping.
int ButtonRowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize ButtonRowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins margins = contentsMargins();
    // For example hints 80 and 100 wide with spacing 8 give 188, plus margins.
    return QSize(width + std::max(0, shown - 1) * spacing(), height)
        .grownBy(margins);
}

QSize ButtonRowLayout::minimumSize() const
{
    // Each button can sit alone on a row, so the widest one is the least width that cuts no title.
    QSize widest;
    for (const QLayoutItem *item : items_) {
        if (!item->isEmpty())
            widest = widest.expandedTo(item->sizeHint());
    }
    return widest.grownBy(contentsMargins());
}

void ButtonRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ButtonRowLayout::rowCount(int width) const
{
    int rows = 0;
    const int room = width - contentsMargins().left() - contentsMargins().right();
    // -1 means no row is open yet, so the first item always opens one, even when wider than the
    // room. With room 200, spacing 8 and widths 90, 90, 50: 90, then 188, then 246 > 200 opens row
    // two, giving 2.
    int used = -1;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const int hint = item->sizeHint().width();
        if (used < 0 || used + spacing() + hint > room) {
            ++rows;
            used = hint;
        } else {
            used += spacing() + hint;
        }
    }
    return rows;
}

int ButtonRowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    QList<QLayoutItem *> row;
    int used = 0;
    int y = area.top();
    bool firstRow = true;

    const auto finishRow = [&] {
        if (row.isEmpty())
            return;
        int height = 0;
        for (const QLayoutItem *item : row)
            height = std::max(height, item->sizeHint().height());
        // Spacing goes between rows only, never above the first.
        if (!firstRow)
            y += gap;
        firstRow = false;
        if (place) {
            // What the titles leave is shared equally, the first buttons taking the odd pixels.
            const int extra = std::max(0, area.width() - used);
            const int share = extra / int(row.size());
            int remainder = extra % int(row.size());
            int x = area.left();
            for (QLayoutItem *item : row) {
                const int width = item->sizeHint().width() + share + (remainder > 0 ? 1 : 0);
                remainder = std::max(0, remainder - 1);
                item->setGeometry(QRect(x, y, width, height));
                x += width + gap;
            }
        }
        y += height;
        row.clear();
        used = 0;
    };

    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const int hint = item->sizeHint().width();
        // Only a non-empty row can be closed, so an item wider than the area still gets a row of
        // its own.
        if (!row.isEmpty() && used + gap + hint > area.width())
            finishRow();
        used += (row.isEmpty() ? 0 : gap) + hint;
        row.append(item);
    }
    finishRow();
    // y ends at the bottom of the last row; the margins are added back to give the layout's whole
    // height.
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace velmora
