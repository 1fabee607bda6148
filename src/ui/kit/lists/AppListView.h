#pragma once

#include <QListView>
#include <QPersistentModelIndex>

#include <memory>
#include <optional>

namespace velmora {

class StateAnimation;

// The list of a sidebar: rows of one height, `rowSpacing` apart, drawn by an AppListRowDelegate
// straight on the sidebar's surface (no frame, no background of its own).
//
// The selection belongs to the application model. The view shows the row it is told to
// (showSelectedRow) and reports a row only when the user picks one with a click or an arrow key
// (rowChosen), never because the list was reset, filtered or re-sorted, so that a selected item
// that a search hides stays selected in the model. Clicking the selected row again, clicking
// between or below the rows and dragging over rows change nothing.
//
// The row under the pointer eases its hover look in and out; the delegate asks hoverProgress.
class AppListView : public QListView {
    Q_OBJECT

public:
    explicit AppListView(int rowSpacing, QWidget *parent = nullptr);
    ~AppListView() override;

    [[nodiscard]] int rowSpacing() const { return rowSpacing_; }
    // Selects the row and, unless told not to, scrolls it into view; or shows no selection.
    // Reports nothing.
    void showSelectedRow(std::optional<int> row);
    // Off for a list that leaves its scroll position to the user when the selection changes.
    void setScrollsToShownSelection(bool scrolls) { scrollsToShownSelection_ = scrolls; }
    [[nodiscard]] std::optional<int> shownSelectedRow() const;
    // The keyboard comes in from the search field above: the focus goes to the selected row, or
    // to the first row, which is then chosen.
    void enterFromAbove();
    // 0 when the row is not hovered, 1 when it is, in between while its look changes.
    [[nodiscard]] qreal hoverProgress(const QModelIndex &index) const;

    // Only a row's own rectangle counts, not the gap below it.
    [[nodiscard]] QModelIndex indexAt(const QPoint &point) const override;

signals:
    // The user picked this row (also when it was selected already).
    void rowChosen(int row);

protected:
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Hover {
        QPersistentModelIndex index;
        std::unique_ptr<StateAnimation> animation;
    };

    void setHoveredIndex(const QModelIndex &index);

    int rowSpacing_;
    bool scrollsToShownSelection_ = true;
    Hover hovered_;
    // The row the pointer left, fading out.
    Hover leaving_;
};

} // namespace velmora
