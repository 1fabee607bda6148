/*
 * Checks that mapping and in-place updating give the same ordered results whether the work goes to
 * the pool or stays on the caller.
 */
#include "common/Parallel.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace velmora;

TEST(Parallel, ManyItemsOnThePoolAndFewOnTheCallerGiveTheSameResultsInOrder)
{
    std::vector<int> items(5000);
    std::iota(items.begin(), items.end(), 0);
    // Thresholds of 1 and 5000 put the 5000 items at or above the parallel cut-off, while 5001
    // puts the count below it.
    for (const size_t parallelFrom : { size_t(1), items.size(), items.size() + 1 }) {
        const auto squares = mappedInParallelFrom<std::vector<long>>(parallelFrom, items, [](int i) { return long(i) * i; });
        ASSERT_EQ(squares.size(), items.size()) << parallelFrom;
        for (size_t i = 0; i < items.size(); ++i)
            ASSERT_EQ(squares[i], long(i) * long(i)) << parallelFrom;

        std::vector<int> doubled = items;
        forEachInParallelFrom(parallelFrom, doubled, [](int &i) { i *= 2; });
        for (size_t i = 0; i < items.size(); ++i)
            ASSERT_EQ(doubled[i], 2 * items[i]) << parallelFrom;
    }
}
