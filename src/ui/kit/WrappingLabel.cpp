/*
 * A plain-text, word-wrapping label whose sizing and painting both go through one QTextLayout
 * pass. That pass breaks lines at word boundaries, or inside a word too long for the line.
 * heightForWidth and paintEvent lay the text out the same way, so the height asked for matches
 * what is drawn.
 */
#include "WrappingLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace velmora {

namespace {

// Lays the text out in lines of `width` and returns the height they take.
qreal layOut(QTextLayout &layout, const QLabel &label, qreal width)
{
    QTextOption option(label.alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // QTextLayout breaks lines only at U+2028; a tool's output ends its lines with "\n".
    QString text = label.text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(label.font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    // Each line takes the full width and is stacked under the previous one; the sum of line
    // heights is the block's height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    // The width is kept at least 1 so that a zero or negative width still lays out lines.
    const qreal height = layOut(layout, *this, qMax(1, width - margins.left() - margins.right()));
    // Rounding up means a fractional last line is never cut off.
    return int(std::ceil(height)) + margins.top() + margins.bottom();
}

QSize WrappingLabel::minimumSizeHint() const
{
    // Any width will do: a long word breaks.
    const QSize label = QLabel::minimumSizeHint();
    // Since long words break, the minimum width is the smaller of QLabel's own and four average
    // characters, with one line of height.
    return { qMin(label.width(), fontMetrics().averageCharWidth() * 4), fontMetrics().height() };
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    QTextLayout layout;
    const qreal height = layOut(layout, *this, area.width());
    qreal top = area.top();
    // The text block is placed vertically inside the contents rect by the label's alignment; top
    // is the default.
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;

    // The pen follows the palette group the way QLabel picks it: disabled first, then active or
    // inactive window.
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
        : isActiveWindow()                          ? QPalette::Active
                                                    : QPalette::Inactive;
    QPainter painter(this);
    painter.setPen(palette().color(group, foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

} // namespace velmora
