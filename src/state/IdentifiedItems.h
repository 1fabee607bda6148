#pragma once

#include "ItemID.h"
#include "common/TextRules.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace detail {

// A hash of the id that canonically equal ids share. Text below U+00C0 has no canonical
// decomposition and holds no combining mark, so nearly every id is hashed as it is.
[[nodiscard]] inline size_t canonicalIDHash(const QString &id)
{
    const bool isCanonical = std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0xc0; });
    return qHash(isCanonical ? id : id.normalized(QString::NormalizationForm_D), 0);
}

// Where the item with an id is, by the id's hash: the index keeps no id. Sorted by hash.
struct IDIndexEntry {
    size_t hash;
    qsizetype position;
};

} // namespace detail

// A list whose items are found by id without making every item's id again: each id is made once,
// when the list is first taken, and only its hash kept; a lookup makes the ids of the few items
// with the same hash. A list sorted or filtered from another takes its hashes along. Ids compare
// under canonical equivalence. Immutable; copies share everything, also across threads.
template<typename Item>
class IdentifiedItems {
public:
    IdentifiedItems()
        : index_(std::make_shared<const std::vector<detail::IDIndexEntry>>())
    {
    }

    // Makes every item's id.
    explicit IdentifiedItems(QList<Item> items)
        : items_(std::move(items))
    {
        std::vector<detail::IDIndexEntry> index;
        index.reserve(size_t(items_.size()));
        for (qsizetype position = 0; position < items_.size(); ++position)
            index.push_back({ detail::canonicalIDHash(itemID(items_.at(position))), position });
        std::sort(index.begin(), index.end(),
                  [](const detail::IDIndexEntry &a, const detail::IDIndexEntry &b) { return a.hash < b.hash; });
        index_ = std::make_shared<const std::vector<detail::IDIndexEntry>>(std::move(index));
    }

    [[nodiscard]] const QList<Item> &items() const { return items_; }
    [[nodiscard]] qsizetype size() const { return items_.size(); }
    [[nodiscard]] bool isEmpty() const { return items_.isEmpty(); }
    [[nodiscard]] const Item &at(qsizetype position) const { return items_.at(position); }

    // The same list, not merely an equal one: nothing about it need be worked out again.
    [[nodiscard]] bool isSameAs(const IdentifiedItems &other) const
    {
        return index_ == other.index_ && items_.constData() == other.items_.constData()
            && items_.size() == other.items_.size();
    }

    // The position of the item with this id; with several, the first with exactly this id, else
    // the first canonically equal.
    [[nodiscard]] std::optional<qsizetype> positionOf(const std::optional<QString> &id) const
    {
        if (!id)
            return std::nullopt;
        const size_t hash = detail::canonicalIDHash(*id);
        const auto first = std::lower_bound(index_->begin(), index_->end(), hash,
                                            [](const detail::IDIndexEntry &entry, size_t h) { return entry.hash < h; });
        std::optional<qsizetype> exact;
        std::optional<qsizetype> equivalent;
        for (auto entry = first; entry != index_->end() && entry->hash == hash; ++entry) {
            const QString candidate = itemID(items_.at(entry->position));
            if (candidate == *id) {
                exact = std::min(exact.value_or(entry->position), entry->position);
            } else if (text::canonicallyEqual(candidate, *id)) {
                equivalent = std::min(equivalent.value_or(entry->position), entry->position);
            }
        }
        return exact ? exact : equivalent;
    }
    [[nodiscard]] std::optional<Item> itemWithID(const std::optional<QString> &id) const
    {
        const std::optional<qsizetype> position = positionOf(id);
        return position ? std::optional<Item>(items_.at(*position)) : std::nullopt;
    }

    // The items at these positions, in this order; each position at most once.
    [[nodiscard]] IdentifiedItems permuted(const std::vector<qsizetype> &positions) const
    {
        std::vector<qsizetype> newPosition(size_t(items_.size()), -1);
        QList<Item> items;
        items.reserve(qsizetype(positions.size()));
        for (const qsizetype position : positions) {
            newPosition[size_t(position)] = items.size();
            items.append(items_.at(position));
        }
        return IdentifiedItems(std::move(items), movedIndex(newPosition));
    }

    // The items for which `keeps` holds, in their order.
    template<typename Predicate>
    [[nodiscard]] IdentifiedItems filtered(Predicate keeps) const
    {
        std::vector<qsizetype> newPosition(size_t(items_.size()), -1);
        QList<Item> items;
        for (qsizetype position = 0; position < items_.size(); ++position) {
            if (keeps(items_.at(position))) {
                newPosition[size_t(position)] = items.size();
                items.append(items_.at(position));
            }
        }
        return IdentifiedItems(std::move(items), movedIndex(newPosition));
    }

private:
    IdentifiedItems(QList<Item> items, std::shared_ptr<const std::vector<detail::IDIndexEntry>> index)
        : items_(std::move(items))
        , index_(std::move(index))
    {
    }

    // The index with each position moved; an entry moved to -1 is dropped. Still sorted by hash.
    [[nodiscard]] std::shared_ptr<const std::vector<detail::IDIndexEntry>>
    movedIndex(const std::vector<qsizetype> &newPosition) const
    {
        std::vector<detail::IDIndexEntry> index;
        index.reserve(newPosition.size());
        for (const detail::IDIndexEntry &entry : *index_) {
            if (const qsizetype moved = newPosition[size_t(entry.position)]; moved >= 0)
                index.push_back({ entry.hash, moved });
        }
        return std::make_shared<const std::vector<detail::IDIndexEntry>>(std::move(index));
    }

    QList<Item> items_;
    std::shared_ptr<const std::vector<detail::IDIndexEntry>> index_;
};

} // namespace velmora
