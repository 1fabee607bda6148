#include "kit/text/WrappingLabel.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace velmora {

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The end of the longest start of `word` (from `start`, before `end`) that fits in `room`: at
// least one character, never half of one.
qsizetype fittingPrefixEnd(const QString &text, qsizetype start, qsizetype end, const QFontMetricsF &metrics,
                           qreal room)
{
    const QString word = text.mid(start, end - start);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype fitting = graphemes.toNextBoundary();
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        if (metrics.horizontalAdvance(word.left(next)) > room)
            break;
        fitting = next;
    }
    return start + std::max<qsizetype>(fitting, 1);
}

// The lines of a paragraph without line breaks at `width`: broken where white space is, never
// inside a word or at a hyphen ("ssh-copy-id" stays whole); only a word longer than a line is
// broken, between its characters.
void breakParagraph(const QString &text, const QFontMetricsF &metrics, qreal width, QStringList &lines)
{
    const auto isSpace = [&](qsizetype i) { return text.at(i).isSpace(); };
    const qsizetype length = text.size();
    qsizetype lineStart = 0;
    while (lineStart < length && isSpace(lineStart))
        ++lineStart;
    if (lineStart == length) {
        lines.append(QString());
        return;
    }
    while (lineStart < length) {
        // The line takes words while they fit; the first word of a line always goes on it.
        qsizetype lineEnd = lineStart;
        qsizetype cursor = lineStart;
        while (cursor < length) {
            qsizetype wordEnd = cursor;
            while (wordEnd < length && !isSpace(wordEnd))
                ++wordEnd;
            if (metrics.horizontalAdvance(text.mid(lineStart, wordEnd - lineStart)) > width)
                break;
            lineEnd = wordEnd;
            cursor = wordEnd;
            while (cursor < length && isSpace(cursor))
                ++cursor;
        }
        if (lineEnd == lineStart) {
            qsizetype wordEnd = lineStart;
            while (wordEnd < length && !isSpace(wordEnd))
                ++wordEnd;
            lineEnd = fittingPrefixEnd(text, lineStart, wordEnd, metrics, width);
        }
        lines.append(text.mid(lineStart, lineEnd - lineStart));
        lineStart = lineEnd;
        while (lineStart < length && isSpace(lineStart))
            ++lineStart;
    }
}

QStringList wrappedLines(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    qsizetype paragraphStart = 0;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (qsizetype i = 0; i <= shown.size(); ++i) {
        if (i == shown.size() || isLineBreak(shown.at(i))) {
            breakParagraph(shown.mid(paragraphStart, i - paragraphStart), metrics, width, lines);
            paragraphStart = i + 1;
        }
    }
    return lines;
}

// Each line of the text at `width`, laid out and placed one under the other; returns the height
// they take.
qreal layOut(std::vector<std::unique_ptr<QTextLayout>> &layouts, const QLabel &label, qreal width)
{
    QTextOption option(label.alignment());
    option.setWrapMode(QTextOption::NoWrap);
    qreal height = 0;
    for (const QString &text : wrappedLines(label.text(), label.font(), width)) {
        auto layout = std::make_unique<QTextLayout>(text, label.font());
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }
    return height;
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QStringList WrappingLabel::lines(int width) const
{
    const QMargins margins = contentsMargins();
    return wrappedLines(text(), font(), qMax(1, width - margins.left() - margins.right()));
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    const qreal height = layOut(layouts, *this, qMax(1, width - margins.left() - margins.right()));
    return int(std::ceil(height)) + margins.top() + margins.bottom();
}

QSize WrappingLabel::minimumSizeHint() const
{
    // Any width will do: a long word breaks.
    const QSize label = QLabel::minimumSizeHint();
    return { qMin(label.width(), fontMetrics().averageCharWidth() * 4), fontMetrics().height() };
}

void WrappingLabel::setColorRole(std::optional<ColorRole> role)
{
    if (role == colorRole_)
        return;
    colorRole_ = role;
    update();
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    const qreal height = layOut(layouts, *this, area.width());
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;

    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
        : isActiveWindow()                          ? QPalette::Active
                                                    : QPalette::Inactive;
    QPainter painter(this);
    painter.setPen(colorRole_ && isEnabled() ? Theme::of(this).color(*colorRole_) : palette().color(group, foregroundRole()));
    for (const std::unique_ptr<QTextLayout> &layout : layouts)
        layout->draw(&painter, QPointF(area.left(), top));
}

} // namespace velmora
