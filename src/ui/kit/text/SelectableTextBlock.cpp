/*
 * Shows plain monospaced text as a read-only, selectable QTextEdit laid over a rounded background
 * that the widget paints itself. Height for width is measured on a separate QTextDocument,
 * measure_, which carries the same text, font, zero margin and wrap mode. This lets layouts ask
 * for sizes without touching the edit. resizeEvent places the edit inside the same padding that
 * heightForWidth subtracts and adds back.
 */
#include "kit/text/SelectableTextBlock.h"

#include "kit/look/RoundedShape.h"
#include "kit/look/Theme.h"

#include <QPainter>
#include <QTextEdit>

#include <cmath>

namespace velmora {

namespace {

// Room between the rounded edge and the text, counted on both sides in heightForWidth and
// resizeEvent alike.
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 8;
constexpr qreal cornerRadius = 10;

QTextOption wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

SelectableTextBlock::SelectableTextBlock(const QString &text, FontRole role, QWidget *parent)
    : QWidget(parent)
    , text_(new QTextEdit(this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QFont font = monospacedFontFor(role);
    // Must match the edit's margin, font and wrapping, or the measured height and the drawn text
    // disagree.
    measure_.setDocumentMargin(0);
    measure_.setDefaultFont(font);
    measure_.setDefaultTextOption(wrapping());

    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->document()->setDocumentMargin(0);
    text_->setFont(font);
    // Drawn over the block's own rounded background.
    QPalette colors = text_->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        colors.setColor(group, QPalette::Base, Qt::transparent);
    text_->setPalette(colors);
    // The sheet's default button answers Return, also while the text has focus.
    text_->setTabChangesFocus(true);
    setText(text);
}

QString SelectableTextBlock::text() const { return text_->toPlainText(); }

void SelectableTextBlock::setText(const QString &text)
{
    // Both documents get the same text so that measurement follows every change.
    measure_.setPlainText(text);
    text_->setPlainText(text);
    updateGeometry();
}

int SelectableTextBlock::heightForWidth(int width) const
{
    // Clamped to at least 1: at width 15 the text width would be 15 - 20 = -5, so 1 is used
    // instead.
    measure_.setTextWidth(qMax(1, width - 2 * horizontalPadding));
    // Rounded up so that no partial pixel of the last line is cut: a document height of 37.4 gives
    // 38 + 16 = 54.
    return int(std::ceil(measure_.size().height())) + 2 * verticalPadding;
}

QSize SelectableTextBlock::sizeHint() const
{
    // Never narrower than 300, with the height taken for that width.
    const int width = qMax(this->width(), 300);
    return { width, heightForWidth(width) };
}

void SelectableTextBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RoundedShape(rect(), cornerRadius).fill(painter, Theme::of(this).color(ColorRole::controlBackground));
}

void SelectableTextBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    text_->setGeometry(rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding));
}

} // namespace velmora
