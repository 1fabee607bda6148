#pragma once

#include <QLayout>
#include <QList>

namespace velmora {

// The buttons of a detail pane's action card: one row when their titles fit side by side, each
// button as wide as its title and the rest of the row shared equally among them; otherwise as
// many rows as they need, filled in order, so that a narrow pane takes more height instead of
// cutting a title. Hidden widgets take no place.
class ButtonRowLayout : public QLayout {
    Q_OBJECT

public:
    explicit ButtonRowLayout(QWidget *parent = nullptr);
    ~ButtonRowLayout() override;

    void addItem(QLayoutItem *item) override;
    [[nodiscard]] QLayoutItem *itemAt(int index) const override;
    [[nodiscard]] QLayoutItem *takeAt(int index) override;
    [[nodiscard]] int count() const override { return int(items_.size()); }

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // Every button on one row.
    [[nodiscard]] QSize sizeHint() const override;
    // The widest button: narrower, a title would be cut.
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    // How many rows the buttons take at this width (of the layout, margins included).
    [[nodiscard]] int rowCount(int width) const;

private:
    // Runs the layout at a width; places the items when `place` is set; returns the height.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> items_;
};

} // namespace velmora
