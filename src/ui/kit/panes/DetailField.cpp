#include "kit/panes/DetailField.h"

#include "kit/panes/CopyableDetailValue.h"
#include "kit/text/ElidedLabel.h"
#include "kit/look/FontRole.h"
#include "kit/text/SelectableValueLine.h"
#include "kit/look/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

namespace {

constexpr int spacing = 12;
constexpr int symbolColumn = 24;
// The least room a value keeps beside its label: enough for a short one (a user, a port, a type)
// to show whole however narrow the pane.
constexpr int valueMinimumWidth = 144;

// A value that wraps stays in its 22-pixel cell: its first line sits where a single line would,
// and the lines after it are clipped whole rather than peeking in at the bottom.
QLabel *selectableValue(const QString &value, const QFont &font)
{
    auto *label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int line = QFontMetrics(font).height();
    const int top = qMax(0, (DetailField::plainRowHeight - line) / 2);
    label->setContentsMargins(0, top, 0, qMax(0, DetailField::plainRowHeight - top - line));
    label->setFixedHeight(DetailField::plainRowHeight);
    // A long word (a path, a key) must not widen the pane.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

} // namespace

DetailField::DetailField(const QString &title, const QString &value, int labelWidth, Options options, QWidget *parent)
    : QWidget(parent)
    , value_(value)
    , labelWidth_(labelWidth)
    , options_(std::move(options))
    , row_(new QHBoxLayout(this))
    , title_(new ElidedLabel(title))
{
    setFont(fontFor(FontRole::body));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(spacing);
    title_->setColorRole(ColorRole::secondary);
    title_->setFixedWidth(labelWidth_);
    rebuild();
}

QSize DetailField::minimumSizeHint() const
{
    const int symbol = options_.systemImage ? symbolColumn + spacing : 0;
    const QSize least(symbol + labelWidth_ + spacing + valueMinimumWidth, rowHeight());
    return QWidget::minimumSizeHint().expandedTo(least);
}

QString DetailField::title() const { return title_->text(); }

void DetailField::setTitle(const QString &title) { title_->setText(title); }

void DetailField::setValue(const QString &value)
{
    value_ = value;
    if (auto *copyable = qobject_cast<CopyableDetailValue *>(valueWidget_))
        copyable->setValue(value);
    else if (auto *line = qobject_cast<SelectableValueLine *>(valueWidget_))
        line->setValue(value);
    else if (auto *label = qobject_cast<QLabel *>(valueWidget_))
        label->setText(value);
}

void DetailField::setCopyHelpText(std::optional<QString> copyHelpText)
{
    if (copyHelpText && options_.copyHelpText) {
        options_.copyHelpText = std::move(copyHelpText);
        static_cast<CopyableDetailValue *>(valueWidget_)->setHelpText(*options_.copyHelpText);
        return;
    }
    if (!copyHelpText && !options_.copyHelpText)
        return;
    options_.copyHelpText = std::move(copyHelpText);
    rebuild();
}

void DetailField::setOnCopy(std::function<void()> onCopy)
{
    options_.onCopy = onCopy;
    if (auto *copyable = qobject_cast<CopyableDetailValue *>(valueWidget_))
        copyable->setOnCopy(std::move(onCopy));
}

void DetailField::setSystemImage(std::optional<QString> systemImage)
{
    if (systemImage == options_.systemImage)
        return;
    options_.systemImage = std::move(systemImage);
    rebuild();
}

void DetailField::rebuild()
{
    delete symbol_;
    symbol_ = nullptr;
    delete valueWidget_;
    valueWidget_ = nullptr;
    row_->removeWidget(title_);

    const int height = rowHeight();
    setFixedHeight(height);
    if (options_.systemImage) {
        symbol_ = new SymbolView(*options_.systemImage, 13, ColorRole::secondary, QSize(symbolColumn, height));
        row_->addWidget(symbol_);
    }
    title_->setFixedHeight(height);
    row_->addWidget(title_);

    if (options_.copyHelpText) {
        valueWidget_ = new CopyableDetailValue(value_, *options_.copyHelpText, options_.onCopy);
        row_->addWidget(valueWidget_, 1, Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    const QFont font = options_.isMonospaced ? monospacedFontFor(FontRole::body) : fontFor(FontRole::body);
    if (options_.truncatesValue) {
        auto *line = new SelectableValueLine;
        line->setFont(font);
        line->setValue(value_);
        line->setFixedHeight(plainRowHeight);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Selected with the pointer; the keyboard walks the pane's controls, not its every value.
        line->setFocusPolicy(Qt::ClickFocus);
        valueWidget_ = line;
    } else {
        valueWidget_ = selectableValue(value_, font);
    }
    row_->addWidget(valueWidget_, 1);
}

} // namespace velmora
