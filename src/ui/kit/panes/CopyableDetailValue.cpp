/*
 * Shows a value as a clickable pill, cut in its middle to fit, with a copy symbol to its right
 * that fades in with the hover animation. Hover changes and enabled changes both go through
 * followState, which sets the cursor and turns hoverAnimation_ on or off; paintEvent blends the
 * resting and hovered looks by the animation's progress. Whether the value is cut depends on
 * pillRect, which follows the current width, so setValue, setHelpText and resizes all refresh the
 * tool-tip. A click runs onCopy_ when one is set and otherwise puts value_ on the clipboard.
 */
#include "kit/panes/CopyableDetailValue.h"

#include "kit/look/FocusRing.h"
#include "kit/text/ElidedLabel.h"
#include "kit/text/PlainToolTip.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QtMath>

namespace velmora {

namespace {

constexpr int pillPadding = 10;
constexpr int pillVerticalPadding = 3;
constexpr int pillRadius = 8;
constexpr int iconSpacing = 8;
// The symbol's square is reserved in the size hints and in pillRect whether or not the symbol
// shows, so the pill does not move on hover.
constexpr int iconFrame = 16;
constexpr int copySymbolSize = 12;

struct Look {
    QColor background;
    QColor border;
};

// A disabled value keeps its disabled fill under the pointer, but the border still follows
// hovered.
Look lookFor(const Theme &theme, bool enabled, bool hovered)
{
    return {
        theme.color(!enabled ? ColorRole::valueDisabledFill : hovered ? ColorRole::valueHoverFill : ColorRole::valueFill),
        theme.color(hovered ? ColorRole::valueHoverBorder : ColorRole::valueBorder),
    };
}

} // namespace

CopyableDetailValue::CopyableDetailValue(const QString &value, const QString &helpText, std::function<void()> onCopy,
                                         QWidget *parent)
    : QAbstractButton(parent)
    , onCopy_(std::move(onCopy))
    , hover_(this)
    , hoverAnimation_(this)
    , style_(this)
{
    setFont(monospacedFontFor(FontRole::body));
    setFocusPolicy(Qt::TabFocus);
    // Maximum lets the layout shrink the value but never widen it past its hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setValue(value);
    setHelpText(helpText);
    connect(&hover_, &HoverTracker::hoveredChanged, this, &CopyableDetailValue::followState);
    connect(this, &QAbstractButton::clicked, this, &CopyableDetailValue::copy);
    followState();
}

void CopyableDetailValue::setValue(const QString &value)
{
    value_ = value;
    // line_ is what is measured and drawn; value_ stays whole and is what gets copied.
    line_ = ElidedLabel::singleLine(value);
    // sizeHint depends on line_, so the layout must ask again.
    updateGeometry();
    update();
    updateToolTip();
}

void CopyableDetailValue::setHelpText(const QString &helpText)
{
    helpText_ = helpText;
    setAccessibleName(helpText);
    updateToolTip();
}

void CopyableDetailValue::updateToolTip()
{
    // A value cut in its middle shows whole under its help.
    setPlainToolTip(this, displayedValue() == line_ ? helpText_ : helpText_ + QLatin1Char('\n') + line_);
}

void CopyableDetailValue::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // A new width can start or stop cutting the value.
    updateToolTip();
}

void CopyableDetailValue::setOnCopy(std::function<void()> onCopy) { onCopy_ = std::move(onCopy); }

// A disabled value counts as not hovered, so it gets neither the hover look nor the symbol.
bool CopyableDetailValue::isHovered() const { return hover_.isHovered() && isEnabled(); }

int CopyableDetailValue::pillWidthFor(const QString &text) const
{
    // Whole pixels rounded up: a value that fits must not be cut by rounding.
    return 2 * pillPadding + qCeil(QFontMetricsF(font()).horizontalAdvance(text));
}

// For example an advance of 100.2 rounds to 101, plus 20 padding gives 121, plus 8 and 16 gives
// 145.
QSize CopyableDetailValue::sizeHint() const { return { pillWidthFor(line_) + iconSpacing + iconFrame, rowHeight }; }

QSize CopyableDetailValue::minimumSizeHint() const
{
    // The least width keeps room for "…" alone inside the pill.
    return { pillWidthFor(QStringLiteral("…")) + iconSpacing + iconFrame, rowHeight };
}

QRect CopyableDetailValue::pillRect() const
{
    const int height = 2 * pillVerticalPadding + fontMetrics().height();
    // The pill shrinks to what the symbol leaves; qMax keeps the width from going negative when
    // the widget is narrower than 24.
    const int width = qMin(pillWidthFor(line_), this->width() - iconSpacing - iconFrame);
    return { 0, (this->height() - height) / 2, qMax(0, width), height };
}

QRect CopyableDetailValue::iconRect() const
{
    const QRect pill = pillRect();
    // right() + 1 is the pill's outer edge; the symbol starts 8 pixels past it, centred
    // vertically.
    return { pill.right() + 1 + iconSpacing, (height() - iconFrame) / 2, iconFrame, iconFrame };
}

QString CopyableDetailValue::displayedValue() const
{
    // When the pill has its full width nothing is cut and the result equals line_, which
    // updateToolTip compares against.
    return fontMetrics().elidedText(line_, Qt::ElideMiddle, pillRect().width() - 2 * pillPadding);
}

void CopyableDetailValue::copy()
{
    // A given onCopy_ replaces the clipboard copy entirely.
    if (onCopy_) {
        onCopy_();
        return;
    }
    // The clipboard pointer is checked before use; with none, the click copies nothing.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(value_);
}

void CopyableDetailValue::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Enabling or disabling changes the cursor and the hover state even without a pointer move.
    if (event->type() == QEvent::EnabledChange)
        followState();
}

void CopyableDetailValue::followState()
{
    // The hand is the widget's own cursor, so nothing is left behind when the value is disabled
    // or removed under the pointer.
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // isHovered is false while disabled, so disabling also fades the hover out.
    hoverAnimation_.setOn(isHovered());
}

void CopyableDetailValue::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    // Used as the weight between the resting and hovered looks and as the symbol's opacity.
    const qreal hovered = hoverAnimation_.progress();
    const Look off = lookFor(theme, isEnabled(), false);
    const Look on = lookFor(theme, isEnabled(), true);

    QPainter painter(this);
    style_.paint(painter, rect(), [&](QPainter &face) {
        const RoundedShape pill(pillRect(), pillRadius);
        pill.fill(face, Theme::mix(off.background, on.background, hovered));
        pill.strokeInside(face, Theme::mix(off.border, on.border, hovered));
        if (showsFocusRing(this))
            paintFocusRing(face, pill, theme);

        face.setPen(theme.color(isEnabled() ? ColorRole::primary : ColorRole::secondary));
        face.drawText(pillRect().adjusted(pillPadding, 0, -pillPadding, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedValue());

        // At zero progress the symbol is skipped, though its space stays reserved.
        if (hovered > 0) {
            // Multiplied, not set, so any opacity already on the painter is kept.
            face.setOpacity(face.opacity() * hovered);
            Symbol::paint(face, iconRect(), QStringLiteral("doc.on.doc"), copySymbolSize,
                          theme.color(ColorRole::valueSymbol));
        }
    });
}

} // namespace velmora
