/*
 * Checks WorkspaceList, which keeps rows in file order and derives from them a sorted view, a
 * search-filtered displayed view, a selection held by id, and a list state. Row, RowOrder and
 * sortRows give the list something to sort. rules() bundles the search, the sort and the row count
 * from which sorting leaves the main thread. holdSort queues each background sort behind a gate,
 * so a test chooses when, and in which order, each answer arrives, and can check that only the
 * newest request is applied.
 */
#include "WorkspaceList.h"

#include "Gate.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <deque>

namespace velmora {
namespace {

struct Row {
    QString id;
    QString name;
    qint64 line = 0;
    bool operator==(const Row &) const = default;
};

enum class RowOrder { line, nameAscending, nameDescending };

using Rows = WorkspaceList<Row, RowOrder>;

// Line order asks the cache for slot 0, built from each row's line number, and keeps it ascending.
// Both name orders ask for slot 1, built from rank keys of the name, and differ only in the
// reverse flag passed to positionsInOrder.
std::vector<qsizetype> sortRows(const QList<Row> &rows, RowOrder order, SortKeyCache &cache)
{
    if (order == RowOrder::line) {
        return positionsInOrder(cache.keys(0,
                                           [&] {
                                               SortKeys keys;
                                               for (const Row &row : rows)
                                                   keys.push_back(row.line);
                                               return keys;
                                           }),
                                false);
    }
    return positionsInOrder(cache.keys(1,
                                       [&] { return rankKeysOf(rows, [](const Row &row) { return row.name; }); }),
                            order == RowOrder::nameDescending);
}

// A sort handed to the runner, answered when the test opens its gate.
struct HeldSort {
    std::function<Rows::Arrangement()> work;
    test::Gate<void> gate;
};

// The gate pushed into the queue and the one awaited here are copies. Resolving the queued one
// resumes this coroutine, and work only runs after that resume, so a sort finishes exactly when
// the test says.
QCoro::Task<Rows::Arrangement> holdSort(std::deque<HeldSort> *held, std::function<Rows::Arrangement()> work)
{
    test::Gate<void> gate;
    held->push_back({ work, gate });
    co_await gate;
    co_return work();
}

// The default threshold keeps every list in these tests on the main thread. With backgroundFrom 3,
// a two-row load is arranged at once while a three-row load goes to the runner, as the large-load
// test shows.
Rows::Rules rules(qsizetype backgroundFrom = 1'000'000)
{
    return { .search =
                 [](const QString &text) {
                     // The search is a plain, case-sensitive substring test on the name, so "rr"
                     // keeps only cherry.
                     return std::function<bool(const Row &)>([text](const Row &row) { return row.name.contains(text); });
                 },
             .sort = sortRows,
             .backgroundFrom = backgroundFrom };
}

QStringList idsOf(const QList<Row> &rows)
{
    QStringList ids;
    for (const Row &row : rows)
        ids.append(row.id);
    return ids;
}

const QList<Row> threeRows { { "c", "cherry", 1 }, { "a", "apple", 2 }, { "b", "banana", 3 } };

TEST(WorkspaceList, SortsSearchesAndKeepsASelectionTheSearchHides)
{
    Rows list(RowOrder::line, rules());
    list.assignFileOrder({ threeRows });
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "c", "a", "b" }));

    QSignalSpy displayed(&list, &WorkspaceListBase::displayedChanged);
    list.setSortOrder(RowOrder::nameAscending);
    EXPECT_EQ(idsOf(list.displayed().items()), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(idsOf(list.fileOrder().items()), QStringList({ "c", "a", "b" })) << "the file order stays";
    // Switching the order emits displayedChanged exactly once, and only the sorted and displayed
    // views move.
    EXPECT_EQ(displayed.count(), 1);

    list.setSelectedID(QStringLiteral("b"));
    EXPECT_EQ(list.selected(), threeRows.at(2));
    list.setSearchText(QStringLiteral("rr"));
    EXPECT_EQ(idsOf(list.displayed().items()), QStringList({ "c" }));
    // The search hides b but keeps its id, so selected() answers nullopt while selectedID() still
    // says b. Clearing the search brings the row back.
    EXPECT_EQ(list.selectedID(), "b") << "hidden, still selected";
    EXPECT_EQ(list.selected(), std::nullopt);
    list.setSearchText({});
    EXPECT_EQ(list.selected(), threeRows.at(2));

    // A reload without the selected row: nothing is selected until the caller picks again.
    list.assignFileOrder({ { threeRows.at(0), threeRows.at(1) } });
    EXPECT_EQ(list.selectedID(), "b");
    EXPECT_EQ(list.selected(), std::nullopt);
    // b is not among the reloaded rows c and a, so the first row in name order, a, is chosen.
    list.selectShownOrFirst(list.selectedID());
    EXPECT_EQ(list.selectedID(), "a") << "the first in the sort order";

    // An equal list changes nothing that is shown.
    displayed.clear();
    list.assignFileOrder({ { threeRows.at(0), threeRows.at(1) } });
    // Assigning rows equal to the current ones emits no displayedChanged.
    EXPECT_EQ(displayed.count(), 0);
}

TEST(WorkspaceList, StateIsTheFirstThatApplies)
{
    struct Case {
        const char *what;
        bool operationRunning;
        std::optional<QString> error;
        bool missing;
        bool hasRows;
        ListState state;
    };
    // The cases are in precedence order: a running operation beats an error, an error beats a
    // missing file, and a missing file beats present rows. Only with none of these do the rows
    // decide between empty and ready.
    const Case cases[] = {
        { "an operation hides everything", true, "broken", true, true, ListState::loading },
        { "an error before a missing file", false, "broken", true, true, ListState::failed },
        { "a missing file before its rows", false, std::nullopt, true, true, ListState::missing },
        { "no rows", false, std::nullopt, false, false, ListState::empty },
        { "rows", false, std::nullopt, false, true, ListState::ready },
    };
    for (const Case &c : cases) {
        Rows list(RowOrder::line, rules());
        if (c.hasRows)
            list.assignFileOrder({ threeRows });
        std::optional<WorkspaceListBase::Operation> operation;
        if (c.operationRunning)
            operation.emplace(list);
        list.setErrorMessage(c.error);
        list.setFileMissing(c.missing);
        EXPECT_EQ(list.state(), c.state) << c.what;
        // Resetting the optional destroys the Operation, which ends it, so every case finishes
        // with isLoading false.
        operation.reset();
        EXPECT_EQ(list.isLoading(), false) << c.what;
    }

    // Another error is announced although the state stays failed; ending the operations lands on
    // what the list holds.
    Rows list(RowOrder::line, rules());
    QSignalSpy states(&list, &WorkspaceListBase::stateChanged);
    list.setErrorMessage(QStringLiteral("first"));
    list.setErrorMessage(QStringLiteral("second"));
    // Two different messages give two stateChanged signals, although the state is failed both
    // times.
    EXPECT_EQ(states.count(), 2);
    list.setErrorMessage(std::nullopt);
    EXPECT_EQ(list.state(), ListState::empty);
    {
        const WorkspaceListBase::Operation loading(list);
        list.assignFileOrder({ threeRows });
        // Rows assigned during an operation stay behind the loading state until the Operation's
        // scope ends.
        EXPECT_EQ(list.state(), ListState::loading);
    }
    EXPECT_EQ(list.state(), ListState::ready);
    list.endOperation();
    EXPECT_EQ(list.activeOperationCount(), 0) << "never below 0";
}

TEST(WorkspaceList, ALargeListIsSortedOffTheMainThreadAndTheNewestRequestWins)
{
    std::deque<HeldSort> held;
    // With backgroundFrom 2 the three rows reach the threshold, so every change of sort order is
    // queued in held instead of being computed inline.
    Rows list(RowOrder::line, rules(2), [&held](std::function<Rows::Arrangement()> work) {
        return holdSort(&held, std::move(work));
    });
    list.assignFileOrder({ threeRows });

    // Two requests answered in the other order: the older answer comes late and is dropped.
    list.setSortOrder(RowOrder::nameAscending);
    list.setSortOrder(RowOrder::nameDescending);
    ASSERT_EQ(held.size(), 2u);
    // Both requests are held, so the line order c, a, b from the assignment is still shown.
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "c", "a", "b" })) << "the old order until the new is ready";
    held.at(1).gate.resolve();
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "c", "b", "a" }));
    // The nameAscending answer arrives after the newer nameDescending one and is dropped.
    held.at(0).gate.resolve();
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "c", "b", "a" }));
    EXPECT_EQ(list.sortOrder(), RowOrder::nameDescending);

    // Answered in order, only the newer one is taken.
    held.clear();
    list.setSortOrder(RowOrder::line);
    list.setSortOrder(RowOrder::nameAscending);
    // The line-order answer is older than the pending nameAscending request. Even though it
    // arrives first, it is ignored and c, b, a stays.
    held.at(0).gate.resolve();
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "c", "b", "a" }));
    held.at(1).gate.resolve();
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "a", "b", "c" }));

    // A reload meanwhile: the answer is for rows that are gone.
    held.clear();
    list.setSortOrder(RowOrder::nameDescending);
    const QList<Row> reloaded { { "d", "date", 1 }, { "e", "elder", 2 } };
    // The reload arranges its rows without going through held, already in the pending
    // nameDescending order, so e sorts before d at once.
    list.assignFileOrder({ reloaded });
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "e", "d" })) << "the new rows, in the order chosen";
    // Resolving the held sort leaves both the sorted view e, d and the file order d, e untouched.
    held.at(0).gate.resolve();
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "e", "d" }));
    EXPECT_EQ(idsOf(list.fileOrder().items()), QStringList({ "d", "e" }));
}

QCoro::Task<void> arrangeAndTake(Rows *list, std::vector<QList<Row>> fileOrder)
{
    // arrange only builds an arrangement and take installs it, so nothing in the list changes
    // until the awaited arrangement is taken.
    list->take(co_await list->arrange(std::move(fileOrder)));
}

TEST(WorkspaceList, ALargeLoadIsArrangedOffTheMainThreadAndASmallOneAtOnce)
{
    std::deque<HeldSort> held;
    Rows list(RowOrder::nameAscending, rules(3), [&held](std::function<Rows::Arrangement()> work) {
        return holdSort(&held, std::move(work));
    });
    const QList<Row> twoRows { { "b", "banana", 1 }, { "a", "apple", 2 } };
    // Two rows are below backgroundFrom 3, so the coroutine runs to its end inside this call and
    // the sort is visible on the next line.
    const QCoro::Task<void> small = arrangeAndTake(&list, { twoRows });
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "a", "b" }));

    const QCoro::Task<void> large = arrangeAndTake(&list, { threeRows });
    ASSERT_EQ(held.size(), 1u) << "handed to the runner";
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "a", "b" })) << "nothing changes until it is ready";
    held.at(0).gate.resolve();
    EXPECT_EQ(idsOf(list.sorted().items()), QStringList({ "a", "b", "c" }));
    // The file order switches together with the sorted view, only when the arrangement is taken.
    EXPECT_EQ(idsOf(list.fileOrder().items()), QStringList({ "c", "a", "b" }));
}

TEST(WorkspaceList, ARowIsFoundByACanonicallyEqualIdAndSortsKeepTheIndex)
{
    // The first id is é as one precomposed code point, while the lookup below spells it as e plus
    // a combining acute accent. The two x rows share an id.
    const QList<Row> rows { { QString::fromUtf8("caf\u00e9"), "z", 1 }, { "x", "y", 2 }, { "x", "w", 3 } };
    Rows list(RowOrder::nameAscending, rules());
    list.assignFileOrder({ rows });
    // Sorted w, y, z.
    EXPECT_EQ(list.sorted().positionOf(QString::fromUtf8("cafe\u0301")), 2);
    EXPECT_EQ(list.sorted().positionOf(QStringLiteral("x")), 0) << "the first of equal ids";
    EXPECT_EQ(list.sorted().positionOf(QStringLiteral("nothing")), std::nullopt);
    list.setSearchText(QStringLiteral("y"));
    // Under search y only the row named y shows, so positions count within the displayed view: x
    // is 0 there and the café row is absent.
    EXPECT_EQ(list.displayed().positionOf(QStringLiteral("x")), 0);
    EXPECT_EQ(list.displayed().positionOf(QString::fromUtf8("caf\u00e9")), std::nullopt);
}

} // namespace
} // namespace velmora
