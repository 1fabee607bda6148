/*
 * Turns each item of a list into a number and orders positions by those numbers. rankKeys gets its
 * numbers from the text rules' collation ranks. positionsInOrder sorts positions 0 to n-1 by one
 * kind of keys, with another kind to break ties. SortKeyCache keeps each kind once it is made, so
 * a later order reuses it.
 */
#include "SortKeys.h"

#include "TextRules.h"

#include <algorithm>
#include <numeric>

namespace velmora {

const SortKeys &SortKeyCache::keys(int kind, const std::function<SortKeys()> &make)
{
    // operator[] inserts an empty pointer for a new kind, so only the first call for a kind runs
    // make; later calls return the kept keys and ignore make.
    std::shared_ptr<const SortKeys> &keys = keys_[kind];
    if (!keys)
        keys = std::make_shared<const SortKeys>(make());
    return *keys;
}

std::vector<qsizetype> positionsInOrder(const SortKeys &keys, bool descending, const SortKeys *ties)
{
    std::vector<qsizetype> positions = positionsInPlace(qsizetype(keys.size()));
    // Every pair differs by position at least, so an unstable sort leaves what a stable one would.
    std::sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        // Both keys and ties, when given, need an entry for every position. Ties are compared
        // ascending even when descending is set.
        const qint64 keyA = keys[size_t(a)];
        const qint64 keyB = keys[size_t(b)];
        if (keyA != keyB)
            return descending ? keyA > keyB : keyA < keyB;
        if (ties) {
            const qint64 tieA = (*ties)[size_t(a)];
            const qint64 tieB = (*ties)[size_t(b)];
            if (tieA != tieB)
                return tieA < tieB;
        }
        return a < b;
    });
    return positions;
}

std::vector<qsizetype> positionsInPlace(qsizetype count)
{
    // A negative count gives an empty list instead of a huge size_t.
    std::vector<qsizetype> positions(size_t(std::max<qsizetype>(count, 0)));
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

SortKeys rankKeys(const QStringList &texts)
{
    const std::vector<qsizetype> ranks = text::localizedStandardRanks(texts);
    return SortKeys(ranks.begin(), ranks.end());
}

} // namespace velmora
