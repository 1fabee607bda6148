#include "kit/text/ElidedLabel.h"

#include <QPainter>

#include <algorithm>

namespace velmora {

QString ElidedLabel::singleLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode elideMode, QWidget *parent)
    : QWidget(parent)
    , text_(text)
    , line_(singleLine(text))
    , elideMode_(elideMode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    line_ = singleLine(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColorRole(ColorRole role)
{
    colorRole_ = role;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

namespace {

// Some desktop fonts draw "_" a pixel below their descent at small sizes, where a label of the
// font's height cuts it off ("known_hosts" read "known hosts").
int lineHeight(const QFontMetrics &metrics)
{
    return std::max(metrics.height(), metrics.ascent() + metrics.boundingRect(QLatin1Char('_')).bottom() + 1);
}

} // namespace

QString ElidedLabel::displayedText() const { return fontMetrics().elidedText(line_, elideMode_, width()); }

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return { metrics.horizontalAdvance(line_), lineHeight(metrics) };
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return { metrics.horizontalAdvance(QStringLiteral("…")), lineHeight(metrics) };
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Theme::of(this).color(colorRole_));
    // Drawn as plain text whatever it holds: names and paths come from outside.
    painter.drawText(rect(), int(alignment_) | Qt::TextSingleLine, displayedText());
}

} // namespace velmora
