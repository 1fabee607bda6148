#pragma once

#include <QWidget>

namespace velmora {

class AppListView;
class AppModel;
class ListArea;
class SSHKeyListModel;

// The key rows of the Keys sidebar, or in their place "Loading SSH keys..." while any key
// operation runs, the key error as "Unable to Load SSH Keys", or nothing for an empty list. A
// click or an arrow key selects a key in the model; a key that the search hides stays selected
// there.
class SSHKeyList : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowSpacing = 8;

    explicit SSHKeyList(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] ListArea *area() const { return area_; }
    [[nodiscard]] AppListView *view() const { return view_; }
    [[nodiscard]] SSHKeyListModel *rows() const { return rows_; }

private:
    void showState();

    AppModel &model_;
    SSHKeyListModel *rows_;
    AppListView *view_;
    ListArea *area_;
};

} // namespace velmora
