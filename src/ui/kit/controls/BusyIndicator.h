#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace velmora {

// The small indeterminate spinner shown while a sheet's action or a setting's change runs: an
// arc turning round a faint track. It turns only while shown and while the kit animates; with
// animations off it stands still.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int smallSize = 16;

    explicit BusyIndicator(int size = smallSize, QWidget *parent = nullptr);

    [[nodiscard]] bool isSpinning() const { return turn_.state() == QAbstractAnimation::Running; }
    [[nodiscard]] QSize sizeHint() const override { return { size_, size_ }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int size_;
    QVariantAnimation turn_;
};

} // namespace velmora
