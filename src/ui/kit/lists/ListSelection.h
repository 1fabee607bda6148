#pragma once

#include "kit/lists/AppListView.h"
#include "kit/lists/IdentifiedListModel.h"

#include <QObject>

#include <optional>

namespace velmora {

// Ties an AppListView over `rows` to a selected id of the application model, both ways. The
// view shows the row of the model's id (none while the id is not in the list) whenever the id
// changes or the list is reset; a row the user picks is written as the new id, only when it
// differs. Call it after the view has its model.
template<typename Item, typename Object, typename Changed>
void bindListSelection(AppListView *view, IdentifiedListModel<Item> *rows, Object *object,
                       const std::optional<QString> &(Object::*selectedID)() const, Changed selectedIDChanged,
                       void (Object::*setSelectedID)(std::optional<QString>))
{
    const auto show = [view, rows, object, selectedID] { view->showSelectedRow(rows->rowOf((object->*selectedID)())); };
    QObject::connect(object, selectedIDChanged, view, show);
    QObject::connect(rows, &QAbstractItemModel::modelReset, view, show);
    QObject::connect(view, &AppListView::rowChosen, view, [rows, object, selectedID, setSelectedID](int row) {
        const QString id = itemID(rows->item(row));
        if ((object->*selectedID)() != id)
            (object->*setSelectedID)(id);
    });
    show();
}

} // namespace velmora
