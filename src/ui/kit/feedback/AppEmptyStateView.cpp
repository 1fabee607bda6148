/*
 * Lays out the empty-state placeholder as a column widget that no layout of the view manages:
 * placeColumn sets its geometry by hand, centred and at most maximumColumnWidth wide, on every
 * resize and every layout request. setContent refills the symbol, title and message, and rebuilds
 * the action button only when its title or symbol changes. The click handler reads action_ at
 * click time, so a new callback replaces the old one without a new button.
 */
#include "kit/feedback/AppEmptyStateView.h"

#include "kit/controls/AppButton.h"
#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"
#include "kit/look/SymbolView.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int spacing = 12;
constexpr int spaceAboveAction = 12;

QLabel *centred(QLabel *label)
{
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

AppEmptyStateView::AppEmptyStateView(AppEmptyStateContent content, QWidget *parent)
    : QWidget(parent)
    , column_(new QWidget(this))
    , layout_(new QVBoxLayout(column_))
    , symbol_(new SymbolView({}, 30, ColorRole::secondary, QSize(36, 32)))
    , title_(centred(plainTextLabel({}, fontFor(FontRole::headline), ColorRole::primary)))
    , message_(centred(plainTextLabel({}, fontFor(FontRole::body), ColorRole::secondary)))
{
    // Expanding lets the view fill its pane while the column keeps its own size inside it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    layout_->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout_->addWidget(title_);
    layout_->addWidget(message_);
    setContent(std::move(content));
}

void AppEmptyStateView::setContent(AppEmptyStateContent content)
{
    symbol_->setName(content.systemImage);
    title_->setText(content.title);
    message_->setText(content.message);

    const auto &next = content.primaryAction;
    // Computed before the move below empties content.primaryAction; an action whose button would
    // look the same keeps the existing button, and only its stored callback changes.
    const bool sameButton = next && action_ && next->title == action_->title && next->systemImage == action_->systemImage;
    action_ = std::move(content.primaryAction);
    if (!sameButton) {
        // The spacing above the button goes with it.
        while (layout_->count() > 3)
            delete layout_->takeAt(3);
        // Items 0 to 2 are symbol, title and message, so only the spacer and button are taken;
        // takeAt leaves the widget alive, hence the separate delete, which does nothing when there
        // was no button.
        delete button_;
        button_ = nullptr;
        if (action_) {
            button_ = new AppButton(action_->title, action_->systemImage, AppButtonTone::primary);
            button_->setObjectName(QStringLiteral("emptyStateAction"));
            // Runs the action of the content shown when it is clicked.
            connect(button_, &QAbstractButton::clicked, this, [this] {
                if (action_ && action_->action)
                    action_->action();
            });
            layout_->addSpacing(spaceAboveAction);
            layout_->addWidget(button_, 0, Qt::AlignHCenter);
        }
    }
    placeColumn();
}

int AppEmptyStateView::columnHeight(int width) const
{
    const int height = column_->heightForWidth(width);
    // heightForWidth gives -1 when the column's layout has no height-for-width dependence; the
    // plain size hint height is used then.
    return height >= 0 ? height : column_->sizeHint().height();
}

QSize AppEmptyStateView::sizeHint() const { return { maximumColumnWidth, columnHeight(maximumColumnWidth) }; }

QSize AppEmptyStateView::minimumSizeHint() const { return column_->minimumSizeHint(); }

void AppEmptyStateView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

bool AppEmptyStateView::event(QEvent *event)
{
    // Fonts, styles and texts that change the column's height.
    if (event->type() == QEvent::LayoutRequest)
        placeColumn();
    return QWidget::event(event);
}

void AppEmptyStateView::placeColumn()
{
    // Example: in a 500×400 view the column is 360 wide at x = 70; in a 300-wide view it takes all
    // 300 at x = 0. A column taller than the view gets a negative y and overflows equally above
    // and below.
    const int columnWidth = qMin(maximumColumnWidth, width());
    const int height = columnHeight(columnWidth);
    column_->setGeometry((width() - columnWidth) / 2, (this->height() - height) / 2, columnWidth, height);
}

} // namespace velmora
