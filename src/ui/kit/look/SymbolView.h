#pragma once

#include "kit/look/Theme.h"

#include <QWidget>

namespace velmora {

// A symbol of the screens standing on its own, centred in a frame of a fixed size and drawn in
// a colour role.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString &name, int pixelSize, ColorRole role, QSize frame, QWidget *parent = nullptr);

    [[nodiscard]] QString name() const { return name_; }
    void setName(const QString &name);

    [[nodiscard]] QSize sizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name_;
    int pixelSize_;
    ColorRole role_;
    QSize frame_;
};

} // namespace velmora
