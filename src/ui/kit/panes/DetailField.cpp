#include "kit/panes/DetailField.h"

#include "kit/panes/CopyableDetailValue.h"
#include "kit/text/ElidedLabel.h"
#include "kit/look/FontRole.h"
#include "kit/text/SelectableValueLine.h"
#include "kit/look/SymbolView.h"

#include <QHBoxLayout>

namespace velmora {

namespace {

constexpr int spacing = 12;
constexpr int symbolColumn = 24;
// The least room a value keeps beside its label: enough for a short one (a user, a port, a type)
// to show whole however narrow the pane.
constexpr int valueMinimumWidth = 144;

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
    // A value too long for its cell is cut with "…" and read whole in its tool-tip or by a
    // click, whether it would be cut or wrap: a second line would be lost below the row unseen.
    auto *line = new SelectableValueLine;
    line->setFont(options_.isMonospaced ? monospacedFontFor(FontRole::body) : fontFor(FontRole::body));
    line->setValue(value_);
    line->setFixedHeight(plainRowHeight);
    // A long word (a path, a key) must not widen the pane.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Selected with the pointer; the keyboard walks the pane's controls, not its every value.
    line->setFocusPolicy(Qt::ClickFocus);
    valueWidget_ = line;
    row_->addWidget(valueWidget_, 1);
}

} // namespace velmora
