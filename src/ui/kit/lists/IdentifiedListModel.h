#pragma once

#include "IdentifiedItems.h"
#include "ItemID.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velmora {

// The adapter between a list the application model displays and an AppListView: the list, shared
// with the model, and the row of each item by its `id` from the list's own index. A new list resets
// the view once, the very list it holds does nothing; a change that concerns
// single items (a status, a badge) is announced for their rows alone with rowChanged. The delegate
// reads an item through itemRole; the display role is the text a screen reader says for the row.
template<typename Item>
class IdentifiedListModel : public QAbstractListModel {
public:
    static constexpr int itemRole = Qt::UserRole + 1;

    explicit IdentifiedListModel(std::function<QString(const Item &)> spokenText, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , spokenText_(std::move(spokenText))
    {
    }

    [[nodiscard]] const QList<Item> &items() const { return items_.items(); }
    void setItems(IdentifiedItems<Item> items)
    {
        if (items.isSameAs(items_))
            return;
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }
    // Makes every item's id.
    void setItems(QList<Item> items) { setItems(IdentifiedItems<Item>(std::move(items))); }

    [[nodiscard]] const Item &item(int row) const { return items_.at(row); }
    [[nodiscard]] std::optional<int> rowOf(const std::optional<QString> &id) const
    {
        const std::optional<qsizetype> position = items_.positionOf(id);
        return position ? std::optional<int>(int(*position)) : std::nullopt;
    }
    // Repaints one row.
    void rowChanged(int row)
    {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(items_.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= items_.size())
            return {};
        if (role == itemRole)
            return QVariant::fromValue(items_.at(index.row()));
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return spokenText_(items_.at(index.row()));
        return {};
    }

private:
    std::function<QString(const Item &)> spokenText_;
    IdentifiedItems<Item> items_;
};

} // namespace velmora
