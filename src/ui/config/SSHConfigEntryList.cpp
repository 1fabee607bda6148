/*
 * Wires up the Config host list: an AppListView over the shared row model, a delegate that draws
 * each host, and a looping animation that the delegate is given a pointer to so checking hosts'
 * dots can pulse. The page shown (loading, error, empty or rows) follows the config list's state
 * and whether any rows exist, while reachability changes only repaint. Before a model reset the
 * scroll position is remembered, and afterwards it is restored once batched layout has made the
 * range long enough. The restore is skipped if the user scrolls first or the search or order
 * changed.
 */
#include "SSHConfigEntryList.h"

#include "AppModel.h"
#include "SSHConfigEntryListModel.h"
#include "SSHConfigRowDelegate.h"
#include "kit/lists/AppListView.h"
#include "kit/lists/ListSelection.h"
#include "kit/look/StateAnimation.h"

#include <QScrollBar>

namespace velmora {

namespace {

constexpr int pulseHalfPeriodMilliseconds = 1100;

} // namespace

SSHConfigEntryList::SSHConfigEntryList(AppModel &model, SSHConfigEntryListModel &rows, QWidget *parent)
    : ListArea(QStringLiteral("Loading SSH config..."), QStringLiteral("Unable to Load Config"),
               new AppListView(rowSpacing), parent)
    , model_(model)
    , rows_(rows)
    , view_(findChild<AppListView *>())
    , delegate_(new SSHConfigRowDelegate(model, &pulse_, this))
{
    view_->setObjectName(QStringLiteral("configHostList"));
    // Aliases wrap, so rows differ in height: laid out in batches, a long list never blocks.
    view_->setUniformItemSizes(false);
    view_->setLayoutMode(QListView::Batched);
    view_->setBatchSize(200);
    view_->setWordWrap(true);
    view_->setResizeMode(QListView::Adjust);
    // A selection change never scrolls the list; the model's selection is shown wherever it lies.
    view_->setScrollsToShownSelection(false);
    view_->setModel(&rows_);
    view_->setItemDelegate(delegate_);
    // Ties the view's selection to the model's selected entry id in both directions.
    bindListSelection(view_, &rows_, &model_, &AppModel::selectedConfigEntryID, &AppModel::selectedConfigEntryIDChanged,
                      &AppModel::setSelectedConfigEntryID);

    pulse_.setStartValue(0.0);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(pulseHalfPeriodMilliseconds);
    pulse_.setEasingCurve(QEasingCurve::InOutSine);
    // -1 loops forever. The handler below runs every odd loop backward, so the value goes 0 to 1
    // and back to 0, a full pulse taking 2200 ms.
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::currentLoopChanged, this, [this](int loop) {
        pulse_.setDirection(loop % 2 ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    });
    connect(&pulse_, &QVariantAnimation::valueChanged, view_->viewport(), qOverload<>(&QWidget::update));

    // Connected in this order: the position is taken before the reset, then restored and the page
    // updated after it.
    connect(&rows_, &QAbstractItemModel::modelAboutToBeReset, this, &SSHConfigEntryList::rememberScrollPosition);
    connect(&rows_, &QAbstractItemModel::modelReset, this, &SSHConfigEntryList::restoreScrollPosition);
    connect(&rows_, &QAbstractItemModel::modelReset, this, &SSHConfigEntryList::updateState);
    shownSearchText_ = model_.configSearchText();
    shownSortOrder_ = model_.configSortOrder();
    // Any scroll the user triggers drops a restore that is still waiting for the range to grow.
    connect(view_->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { disconnect(restoreScrollPosition_); });
    // Statuses only repaint: a row announced as changed would make the list lay out every row.
    connect(&model_, &AppModel::configHostStatusChanged, this, [this](const QString &entryID) {
        // Only a row that is in the current list is repainted; a host filtered out is ignored.
        if (const std::optional<int> row = rows_.rowOf(entryID))
            view_->update(rows_.index(*row));
        updatePulse();
    });
    connect(&model_, &AppModel::configHostStatusesChanged, this, [this] {
        view_->viewport()->update();
        updatePulse();
    });
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SSHConfigEntryList::updatePulse);
    connect(&model_.configList(), &WorkspaceListBase::stateChanged, this, &SSHConfigEntryList::updateState);
    updateState();
}

void SSHConfigEntryList::updateState()
{
    // The page depends on both the load state and whether any row is listed, so it is recomputed
    // on every reset as well as on every state change.
    setState(stateFor(model_.configList().state(), rows_.rowCount() > 0), model_.configErrorMessage());
    updatePulse();
}

void SSHConfigEntryList::rememberScrollPosition()
{
    // Same search text and sort order means the same list read again. For example, typing a new
    // search stores 0, so the list starts at the top.
    const bool sameList =
        model_.configSearchText() == shownSearchText_ && model_.configSortOrder() == shownSortOrder_;
    scrollPositionToRestore_ = sameList ? view_->verticalScrollBar()->value() : 0;
    shownSearchText_ = model_.configSearchText();
    shownSortOrder_ = model_.configSortOrder();
}

void SSHConfigEntryList::restoreScrollPosition()
{
    QScrollBar *bar = view_->verticalScrollBar();
    // Drops a restore still pending from an earlier reset before deciding on a new one.
    disconnect(restoreScrollPosition_);
    // The old position would be clamped to each batch's end as the rows are laid out again, and
    // show rows that are not laid out yet as an empty list.
    bar->setValue(0);
    if (scrollPositionToRestore_ <= 0)
        return;
    // Waits until batched layout makes the range long enough. For example, with 5000 to restore, a
    // maximum of 3000 after the first batch keeps waiting, and 6000 later sets the value and
    // disconnects.
    restoreScrollPosition_ = connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (maximum < scrollPositionToRestore_)
            return;
        disconnect(restoreScrollPosition_);
        bar->setValue(scrollPositionToRestore_);
    });
}

void SSHConfigEntryList::showEvent(QShowEvent *event)
{
    ListArea::showEvent(event);
    updatePulse();
}

void SSHConfigEntryList::hideEvent(QHideEvent *event)
{
    ListArea::hideEvent(event);
    updatePulse();
}

void SSHConfigEntryList::updatePulse()
{
    const bool shouldRun =
        StateAnimation::animationsEnabled() && isVisible() && state() == State::list && showsCheckingRow();
    if (shouldRun && pulse_.state() != QAbstractAnimation::Running) {
        pulse_.setDirection(QAbstractAnimation::Forward);
        pulse_.start();
    } else if (!shouldRun && pulse_.state() != QAbstractAnimation::Stopped) {
        pulse_.stop();
        // Rewinding to time 0 puts the value back at its start, and the repaint clears a dot left
        // mid-pulse.
        pulse_.setCurrentTime(0);
        view_->viewport()->update();
    }
}

bool SSHConfigEntryList::showsCheckingRow() const
{
    const QHash<QString, SSHConfigHostReachabilityStatus> &statuses = model_.configHostStatuses();
    if (statuses.isEmpty())
        return false;
    const QRect visible = view_->viewport()->rect();
    // Probes the rows at the viewport's top and bottom edges. Where no row lies there, for example
    // below the last row, the range falls back to the first or the last row.
    const QModelIndex first = view_->indexAt(QPoint(1, visible.top()));
    const QModelIndex last = view_->indexAt(QPoint(1, visible.bottom()));
    const int firstRow = first.isValid() ? first.row() : 0;
    const int lastRow = last.isValid() ? last.row() : rows_.rowCount() - 1;
    for (int row = firstRow; row <= lastRow && row < rows_.rowCount(); ++row) {
        // A host with no status counts as reachable, so only an explicit checking status matches.
        if (statuses.value(rows_.item(row).id(), SSHConfigHostReachabilityStatus::reachable)
            == SSHConfigHostReachabilityStatus::checking)
            return true;
    }
    return false;
}

} // namespace velmora
