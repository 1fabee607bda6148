#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velmora {

// For each item of a list, the number it sorts by in one kind of order: the rank of its name among
// the list's names, its line number, its date. Sorting by such numbers never compares two items
// themselves, and the numbers of a kind serve every order that sorts by it, either way round.
using SortKeys = std::vector<qint64>;

// The sort keys of one list, each kind made when first asked for and kept: working out the places
// of a hundred thousand names is what a sort costs, and it need not be done again when the user
// picks another order. It belongs to the list it was filled from. Copies share what is made so
// far; a copy may be filled on another thread than the original.
class SortKeyCache {
public:
    // `kind` is a small number of the item type's own.
    [[nodiscard]] const SortKeys &keys(int kind, const std::function<SortKeys()> &make);

private:
    std::map<int, std::shared_ptr<const SortKeys>> keys_;
};

// The positions 0 to n-1 ordered by their keys, ascending or descending, keys that are equal by
// `ties` ascending where given, then by position, as a stable sort would leave them.
[[nodiscard]] std::vector<qsizetype> positionsInOrder(const SortKeys &keys, bool descending,
                                                      const SortKeys *ties = nullptr);

// The positions 0 to count-1 as they are.
[[nodiscard]] std::vector<qsizetype> positionsInPlace(qsizetype count);

// Each text's rank in localizedStandardCompare's order, shared only by identical texts.
[[nodiscard]] SortKeys rankKeys(const QStringList &texts);

// The ranks of the names `name` gives each item.
template<typename Item, typename Name>
[[nodiscard]] SortKeys rankKeysOf(const QList<Item> &items, Name name)
{
    QStringList names;
    names.reserve(items.size());
    for (const Item &item : items)
        names.append(std::invoke(name, item));
    return rankKeys(names);
}

// The items at these positions, in this order.
template<typename T>
[[nodiscard]] QList<T> permuted(const QList<T> &items, const std::vector<qsizetype> &positions)
{
    QList<T> result;
    result.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        result.append(items.at(position));
    return result;
}

} // namespace velmora
