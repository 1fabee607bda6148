#include "kit/text/PlainToolTip.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

// A plain tool-tip too wide for its screen is wrapped by Qt to lines of about this many
// characters.
constexpr int wrappedLineCharacters = 80;

QStringList linesOf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
    }
    return text.split(QLatin1Char('\n'));
}

// The line in pieces no wider than `width`, broken after white space where there is some and
// anywhere in a longer word (a key, a path), so that nothing runs off the screen.
QStringList wrapped(const QString &line, const QFont &font, qreal width)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList pieces;
    layout.beginLayout();
    for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
        piece.setLineWidth(width);
        pieces.append(line.mid(piece.textStart(), piece.textLength()));
    }
    layout.endLayout();
    return pieces;
}

} // namespace

QString plainToolTip(const QString &text, const QScreen *screen)
{
    if (text.isEmpty())
        return {};
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QFont font = QToolTip::font();
    const QFontMetricsF metrics(font);
    const qreal screenWidth = screen ? screen->geometry().width() : std::numeric_limits<qreal>::max();
    const qreal wrapWidth = std::min(screenWidth, wrappedLineCharacters * metrics.averageCharWidth());

    QStringList shown;
    for (const QString &line : linesOf(text)) {
        const QStringList pieces =
            metrics.horizontalAdvance(line) > screenWidth ? wrapped(line, font, wrapWidth) : QStringList { line };
        for (const QString &piece : pieces)
            shown.append(piece.toHtmlEscaped());
    }
    // "pre" keeps runs of spaces and breaks lines only at the breaks given: Qt's rich tool-tips
    // otherwise wrap a long line into a narrow block.
    return QStringLiteral("<p style=\"white-space:pre\">") + shown.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    const QString toolTip = plainToolTip(text, widget->screen());
    if (toolTip != widget->toolTip())
        widget->setToolTip(toolTip);
    if (text != widget->accessibleDescription())
        widget->setAccessibleDescription(text);
}

} // namespace velmora
