#pragma once

#include <QObject>

class QWidget;

namespace velmora {

// Whether the pointer is over a widget. Entering records the pointer only while the widget is
// enabled (unless told to record it always); leaving clears it. A widget disabled under the
// pointer keeps what it had until the pointer leaves.
class HoverTracker : public QObject {
    Q_OBJECT

public:
    enum class Gate { whileEnabled, always };

    explicit HoverTracker(QWidget *widget, Gate gate = Gate::whileEnabled);

    [[nodiscard]] bool isHovered() const { return hovered_; }

signals:
    void hoveredChanged(bool hovered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovered(bool hovered);

    QWidget *widget_;
    Gate gate_;
    bool hovered_ = false;
};

} // namespace velmora
