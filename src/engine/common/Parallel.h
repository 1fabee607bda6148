#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <iterator>

namespace velmora {

// Qt's thread pool for many items, the calling thread for a few: below `parallelFrom` items,
// starting the pool's threads and handing the items out costs more than the work.
template<typename Sequence, typename Work>
void forEachInParallelFrom(size_t parallelFrom, Sequence &items, Work work)
{
    if (size_t(std::size(items)) >= parallelFrom)
        QtConcurrent::blockingMap(items, work);
    else
        std::for_each(std::begin(items), std::end(items), work);
}

template<typename Result, typename Sequence, typename Map>
[[nodiscard]] Result mappedInParallelFrom(size_t parallelFrom, const Sequence &items, Map map)
{
    if (size_t(std::size(items)) >= parallelFrom)
        return QtConcurrent::blockingMapped<Result>(items, map);
    Result results;
    results.reserve(std::size(items));
    for (const auto &item : items)
        results.push_back(map(item));
    return results;
}

} // namespace velmora
