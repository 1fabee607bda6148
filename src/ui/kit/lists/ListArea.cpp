/*
 * Chooses which of four stacked pages fills a sidebar's list area: a spinner with a loading text,
 * an error view, a blank page, or the list widget itself. The two stateFor overloads turn either
 * loose flags or a ListState into a page. setState records the state and raises its page,
 * rebuilding the error view's content with the current message each time.
 */
#include "kit/lists/ListArea.h"

#include "kit/feedback/AppEmptyStateView.h"
#include "kit/controls/BusyIndicator.h"
#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int loadingSpacing = 12;
const QString errorSymbol = QStringLiteral("exclamationmark.triangle");

} // namespace

ListArea::State ListArea::stateFor(bool isLoading, const std::optional<QString> &errorMessage, bool isEmpty)
{
    if (isLoading)
        return State::loading;
    // Loading wins over an error, so a reload that is in progress hides the previous failure.
    if (errorMessage)
        return State::error;
    return isEmpty ? State::blank : State::list;
}

ListArea::State ListArea::stateFor(ListState state, bool hasShownRows)
{
    switch (state) {
    case ListState::loading:
        return State::loading;
    case ListState::failed:
        return State::error;
    case ListState::missing:
    // A missing list is shown the same way as an empty one: as a blank page.
    case ListState::empty:
        return State::blank;
    case ListState::ready:
        // A ready list whose rows are all filtered out also shows blank rather than an empty view.
        return hasShownRows ? State::list : State::blank;
    }
    // Reached only for a value outside the enumeration.
    Q_UNREACHABLE();
}

ListArea::ListArea(const QString &loadingText, const QString &errorTitle, QWidget *list, QWidget *parent)
    : QStackedWidget(parent)
    , errorTitle_(errorTitle)
    , loading_(new QWidget)
    , loadingLabel_(plainTextLabel(loadingText, fontFor(FontRole::caption), ColorRole::secondary))
    , errorView_(new AppEmptyStateView({ errorTitle, {}, errorSymbol, std::nullopt }))
    , blank_(new QWidget)
    , list_(list)
{
    auto *column = new QVBoxLayout(loading_);
    column->setSpacing(loadingSpacing);
    // The stretches above and below centre the spinner and label vertically.
    column->addStretch();
    column->addWidget(new BusyIndicator, 0, Qt::AlignHCenter);
    loadingLabel_->setAlignment(Qt::AlignHCenter);
    column->addWidget(loadingLabel_);
    column->addStretch();

    addWidget(loading_);
    addWidget(errorView_);
    addWidget(blank_);
    addWidget(list_);
    // The list page comes first, matching the initial value of state_.
    setCurrentWidget(list_);
}

void ListArea::setState(State state, const std::optional<QString> &errorMessage)
{
    state_ = state;
    switch (state) {
    case State::loading:
        setCurrentWidget(loading_);
        return;
    case State::error:
        // Without a message, the error view keeps the title over an empty text.
        errorView_->setContent({ errorTitle_, errorMessage.value_or(QString()), errorSymbol, std::nullopt });
        setCurrentWidget(errorView_);
        return;
    case State::blank:
        setCurrentWidget(blank_);
        return;
    case State::list:
        setCurrentWidget(list_);
        return;
    }
}

} // namespace velmora
