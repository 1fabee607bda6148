#pragma once

#include "IdentifiedItems.h"
#include "JoinableLoad.h"
#include "ListState.h"
#include "ObservedValue.h"
#include "common/SerialExecutor.h"
#include "common/SortKeys.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The state of a workspace list that does not depend on its item type, and the signals of every
// list. Each signal is emitted only when its value changes; stateChanged also when the error line
// changes while it is shown. Main thread.
class WorkspaceListBase : public QObject {
    Q_OBJECT

public:
    // Raises the list's operation count for as long as it lives.
    class Operation {
    public:
        explicit Operation(WorkspaceListBase &list)
            : list_(list)
        {
            list_.stepOperationCount(+1);
        }
        ~Operation() { list_.stepOperationCount(-1); }
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;

    private:
        WorkspaceListBase &list_;
    };

    [[nodiscard]] ListState state() const { return state_; }

    [[nodiscard]] qint64 activeOperationCount() const { return activeOperationCount_; }
    [[nodiscard]] bool isLoading() const { return isLoading_; }
    // Lowers the count by one, never below 0.
    void endOperation() { stepOperationCount(-1); }

    [[nodiscard]] const std::optional<QString> &errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    [[nodiscard]] bool isFileMissing() const { return isFileMissing_; }
    void setFileMissing(bool missing);
    // The workspace the list was last loaded from.
    [[nodiscard]] const std::optional<QString> &loadedDirectoryPath() const { return loadedDirectoryPath_; }
    void setLoadedDirectoryPath(std::optional<QString> path);
    // The load running now, for a caller that would start the same one.
    [[nodiscard]] JoinableLoad &runningLoad() { return runningLoad_; }

    // Assigning filters the displayed items; the selection stays, the selected item is absent while
    // the search hides it.
    [[nodiscard]] const QString &searchText() const { return searchText_; }
    void setSearchText(QString text);
    [[nodiscard]] const std::optional<QString> &selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<QString> id);

signals:
    // The items of one of the list's sources changed (their order included).
    void itemsChanged(int source);
    void fileOrderChanged();
    void sortOrderChanged();
    void shownSourceChanged();
    void searchTextChanged();
    void displayedChanged();
    void selectedIDChanged();
    void selectedChanged();
    void activeOperationCountChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void isFileMissingChanged();
    void loadedDirectoryPathChanged();
    void stateChanged();

protected:
    explicit WorkspaceListBase(QObject *parent = nullptr);

    // Stores the value, also an equal one; emits `changed` and returns true when it differs (texts
    // under canonical equivalence).
    template<typename T>
    bool assign(T &field, T value, void (WorkspaceListBase::*changed)());

    virtual void refreshDisplayed() = 0;
    virtual void refreshSelected() = 0;
    [[nodiscard]] virtual bool holdsNoItems() const = 0;
    // After anything the state is made of changed.
    void refreshState();

private:
    void stepOperationCount(qint64 step);

    ListState state_ = ListState::empty;
    qint64 activeOperationCount_ = 0;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    bool isFileMissing_ = false;
    std::optional<QString> loadedDirectoryPath_;
    JoinableLoad runningLoad_;
    QString searchText_;
    std::optional<QString> selectedID_;
};

template<typename T>
bool WorkspaceListBase::assign(T &field, T value, void (WorkspaceListBase::*changed)())
{
    const bool changes = storeObserved(field, std::move(value));
    if (changes)
        emit(this->*changed)();
    return changes;
}

// One list of the workspace (the keys, the Host blocks, the known_hosts entries) with everything
// the screens show of it: its items in file order and in the sort order, the search and the
// displayed items, the selection and the selected item, the operation count, the error line, the
// missing-file flag and the workspace it was loaded from.
//
// A list has one source of items, or several of which one is shown (the key pairs and the other
// keys). Sorting works on positions: each sort key is made once per list and kept, and a list
// of `backgroundFrom` items or more is prepared and sorted off the main thread. When the order
// changes, such a list keeps its items until the new order is ready; the newest request wins, and
// an answer for items that have been replaced meanwhile is dropped.
template<typename Item, typename Order>
class WorkspaceList : public WorkspaceListBase {
public:
    using Rows = IdentifiedItems<Item>;

    // The sources' items, made ready to be shown in an order.
    struct Arrangement {
        Order order {};
        std::vector<Rows> fileOrder;
        std::vector<Rows> sorted;
        std::vector<SortKeyCache> sortKeys;
    };

    struct Rules {
        // The test of a search text (never empty): made once per text, asked once per item.
        std::function<std::function<bool(const Item &)>(const QString &searchText)> search;
        std::function<std::vector<qsizetype>(const QList<Item> &, Order, SortKeyCache &)> sort;
        // Without a file order, a sort starts from the current order.
        bool keepsFileOrder = true;
        int sources = 1;
        qsizetype backgroundFrom = 4096;
    };

    // Runs a piece of work off the main thread; the answer comes back to the main thread.
    using Runner = std::function<QCoro::Task<Arrangement>(std::function<Arrangement()>)>;

    WorkspaceList(Order order, Rules rules, Runner runner = {}, QObject *parent = nullptr)
        : WorkspaceListBase(parent)
        , order_(order)
        , rules_(std::move(rules))
        , runner_(runner ? std::move(runner) : Runner([](std::function<Arrangement()> work) {
            return runInBackground(std::move(work));
        }))
        , fileOrder_(size_t(rules_.sources))
        , sorted_(size_t(rules_.sources))
        , sortKeys_(size_t(rules_.sources))
    {
    }

    [[nodiscard]] Order sortOrder() const { return order_; }
    // Assigning sorts every source anew in the order.
    void setSortOrder(Order order)
    {
        assign(order_, order, &WorkspaceListBase::sortOrderChanged);
        ++itemsGeneration_;
        Arrangement now { order_, bases(), {}, sortKeysForBases() };
        const bool isLarge = itemCount(now.fileOrder) >= rules_.backgroundFrom;
        if (!isLarge) {
            take(arranged(std::move(now), rules_.sort), false);
            return;
        }
        sortOffMainThread(QPointer<WorkspaceListBase>(this), std::move(now), itemsGeneration_);
    }

    [[nodiscard]] int shownSource() const { return shownSource_; }
    // Assigning keeps the selected item when the source shows it, else selects the first shown.
    void setShownSource(int source)
    {
        assign(shownSource_, source, &WorkspaceListBase::shownSourceChanged);
        refreshDisplayed();
        selectShownOrFirst(selectedID());
    }

    // Without a file order, the sorted items.
    [[nodiscard]] const Rows &fileOrder(int source = 0) const
    {
        return rules_.keepsFileOrder ? fileOrder_[size_t(source)] : sorted_[size_t(source)];
    }
    [[nodiscard]] const Rows &sorted(int source = 0) const { return sorted_[size_t(source)]; }
    [[nodiscard]] const Rows &displayed() const { return displayed_; }
    [[nodiscard]] const std::optional<Item> &selected() const { return selected_; }

    // Plain assignments: the other order is not worked out again.
    void setFileOrder(QList<Item> items, int source = 0)
    {
        ++itemsGeneration_;
        sortKeys_[size_t(source)] = {};
        if (!rules_.keepsFileOrder) {
            setSorted(std::move(items), source);
            return;
        }
        assignRows(fileOrder_[size_t(source)], Rows(std::move(items)), &WorkspaceListBase::fileOrderChanged);
    }
    void setSorted(QList<Item> items, int source = 0)
    {
        ++itemsGeneration_;
        if (!rules_.keepsFileOrder)
            sortKeys_[size_t(source)] = {};
        if (assignRows(sorted_[size_t(source)], Rows(std::move(items)), nullptr))
            emit itemsChanged(source);
        refreshDisplayed();
        refreshSelected();
        refreshState();
    }

    // Each source's items in file order, made ready in the current order: off the main thread
    // when they are many. Nothing changes until the arrangement is taken.
    [[nodiscard]] QCoro::Task<Arrangement> arrange(std::vector<QList<Item>> fileOrder) const
    {
        // Counted before the work takes the items.
        const qsizetype count = itemCount(fileOrder);
        const auto work = [order = order_, fileOrder = std::move(fileOrder), sort = rules_.sort] {
            return arranged(Arrangement { order, rowsOf(fileOrder), {}, {} }, sort);
        };
        if (count < rules_.backgroundFrom)
            co_return work();
        co_return co_await runner_(work);
    }
    // Stores the arranged items, file order first, so that everything derived changes once; an
    // order chosen while they were arranged is worked out anew. A sort still running for the
    // items replaced is dropped.
    void take(Arrangement arrangement) { take(std::move(arrangement), true); }
    // arrange() and take() at once, on the main thread.
    void assignFileOrder(std::vector<QList<Item>> fileOrder)
    {
        take(arranged(Arrangement { order_, rowsOf(std::move(fileOrder)), {}, {} }, rules_.sort), true);
    }

    // Selects the displayed item with this id, else the first displayed item, else nothing.
    void selectShownOrFirst(const std::optional<QString> &id)
    {
        if (displayed_.positionOf(id)) {
            setSelectedID(id);
            return;
        }
        setSelectedID(displayed_.isEmpty() ? std::nullopt : std::optional<QString>(itemID(displayed_.at(0))));
    }

protected:
    void refreshDisplayed() override
    {
        const Rows &shown = sorted_[size_t(shownSource_)];
        assignRows(displayed_, searchText().isEmpty() ? shown : shown.filtered(rules_.search(searchText())),
                   &WorkspaceListBase::displayedChanged);
    }
    void refreshSelected() override
    {
        assign(selected_, displayed_.itemWithID(selectedID()), &WorkspaceListBase::selectedChanged);
    }
    [[nodiscard]] bool holdsNoItems() const override
    {
        for (const Rows &rows : sorted_) {
            if (!rows.isEmpty())
                return false;
        }
        return true;
    }

private:
    template<typename Lists>
    [[nodiscard]] static qsizetype itemCount(const Lists &lists)
    {
        qsizetype count = 0;
        for (const auto &items : lists)
            count += items.size();
        return count;
    }
    [[nodiscard]] static std::vector<Rows> rowsOf(std::vector<QList<Item>> fileOrder)
    {
        std::vector<Rows> rows;
        rows.reserve(fileOrder.size());
        for (QList<Item> &items : fileOrder)
            rows.emplace_back(std::move(items));
        return rows;
    }

    // What a sort starts from.
    [[nodiscard]] std::vector<Rows> bases() const { return rules_.keepsFileOrder ? fileOrder_ : sorted_; }
    // Kept only where the items they were made for stay in place.
    [[nodiscard]] std::vector<SortKeyCache> sortKeysForBases() const
    {
        return rules_.keepsFileOrder ? sortKeys_ : std::vector<SortKeyCache>(sortKeys_.size());
    }

    // Pure: safe on any thread.
    [[nodiscard]] static Arrangement arranged(Arrangement arrangement, const decltype(Rules::sort) &sort)
    {
        arrangement.sortKeys.resize(arrangement.fileOrder.size());
        arrangement.sorted.clear();
        for (size_t source = 0; source < arrangement.fileOrder.size(); ++source) {
            const Rows &rows = arrangement.fileOrder[source];
            arrangement.sorted.push_back(
                rows.permuted(sort(rows.items(), arrangement.order, arrangement.sortKeys[source])));
        }
        return arrangement;
    }

    // Not a member: it must not touch the list after the wait unless the list is still there.
    static QCoro::Task<void> sortOffMainThread(QPointer<WorkspaceListBase> list, Arrangement now, qint64 generation)
    {
        auto *self = static_cast<WorkspaceList *>(list.data());
        const auto work = [now = std::move(now), sort = self->rules_.sort]() mutable {
            return arranged(std::move(now), sort);
        };
        std::optional<Arrangement> answer;
        try {
            answer = co_await self->runner_(work);
        } catch (...) {
            // The items stay in the order they are in.
        }
        if (!answer || !list || static_cast<WorkspaceList *>(list.data())->itemsGeneration_ != generation)
            co_return;
        static_cast<WorkspaceList *>(list.data())->take(std::move(*answer), false);
    }

    void take(Arrangement arrangement, bool replacesItems)
    {
        ++itemsGeneration_;
        // The order was changed while the items were arranged: worked out again at once when
        // that is quick, else shown in the old order until the new one is ready.
        if (arrangement.order != order_ && itemCount(arrangement.fileOrder) < rules_.backgroundFrom) {
            arrangement.order = order_;
            arrangement = arranged(std::move(arrangement), rules_.sort);
        }
        const bool isCurrentOrder = arrangement.order == order_;
        if (replacesItems && rules_.keepsFileOrder) {
            bool changed = false;
            for (size_t source = 0; source < fileOrder_.size(); ++source)
                changed |= assignRows(fileOrder_[source], std::move(arrangement.fileOrder[source]), nullptr);
            if (changed)
                emit fileOrderChanged();
        }
        sortKeys_ = rules_.keepsFileOrder ? std::move(arrangement.sortKeys) : std::vector<SortKeyCache>(sortKeys_.size());
        for (size_t source = 0; source < sorted_.size(); ++source) {
            if (assignRows(sorted_[source], std::move(arrangement.sorted[source]), nullptr))
                emit itemsChanged(int(source));
        }
        refreshDisplayed();
        refreshSelected();
        refreshState();
        if (!isCurrentOrder)
            setSortOrder(order_);
    }

    // Keeps the rows it has when the new ones are equal, so that nothing is shown anew.
    bool assignRows(Rows &field, Rows rows, void (WorkspaceListBase::*changed)())
    {
        if (field.isSameAs(rows) || field.items() == rows.items())
            return false;
        field = std::move(rows);
        if (changed)
            emit(this->*changed)();
        return true;
    }

    Order order_;
    Rules rules_;
    Runner runner_;
    int shownSource_ = 0;
    std::vector<Rows> fileOrder_;
    std::vector<Rows> sorted_;
    std::vector<SortKeyCache> sortKeys_;
    Rows displayed_;
    std::optional<Item> selected_;
    // Raised by every change of the items and every new sort, so that an answer that comes late
    // finds out it is stale.
    qint64 itemsGeneration_ = 0;
};

} // namespace velmora
