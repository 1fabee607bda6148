/*
 * Lays out a warning symbol beside a selectable message label and paints a rounded, tinted,
 * outlined box behind both in the theme's warning colour. After construction, the message text
 * changes only through setMessage.
 */
#include "settings/ExternalToolWarning.h"

#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace velmora {

namespace {

constexpr int padding = 10;
constexpr qreal cornerRadius = 8;

} // namespace

ExternalToolWarning::ExternalToolWarning(const QString &message, QWidget *parent)
    : QWidget(parent)
    , message_(plainTextLabel(message, systemFont(13), ColorRole::secondary))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(10);
    // The triangle stands beside the first line however many lines follow.
    auto *symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14, ColorRole::warning,
                                  QSize(18, message_->fontMetrics().height()));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(message_, 1, Qt::AlignTop);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The Minimum vertical policy keeps the box from being squeezed below the height of the
    // label's wrapped text.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void ExternalToolWarning::setMessage(const QString &message)
{
    // Equal text leaves the label untouched.
    if (message != message_->text())
        message_->setText(message);
}

QString ExternalToolWarning::message() const { return message_->text(); }

void ExternalToolWarning::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor warning = Theme::of(this).color(ColorRole::warning);
    // The box covers the whole widget rect, so the layout padding is the inset between the border
    // and the content.
    const RoundedShape shape(rect(), cornerRadius);
    shape.fill(painter, Theme::withOpacity(warning, 0.1));
    // The fill is the warning colour at 10% and the border at 22%, stroked inside the rect so it
    // is not clipped.
    shape.strokeInside(painter, Theme::withOpacity(warning, 0.22));
}

} // namespace velmora
