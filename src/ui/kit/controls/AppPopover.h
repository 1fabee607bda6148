#pragma once

#include <QFrame>
#include <QPointer>

class QMouseEvent;

namespace velmora {

// A small rectangular panel that pops up beside a control: below it unless the screen has no
// room there, then above, and closed by a click anywhere outside or by Escape. (Without a compositor a
// translucent popup paints black, so it has square corners and is opaque.)
class AppPopover : public QFrame {
    Q_OBJECT

public:
    explicit AppPopover(QWidget *anchor);

    // The popover takes it over, with the widget's own size.
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return content_; }
    // Shows the popover next to its anchor.
    void popUp();

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> anchor_;
    QWidget *content_ = nullptr;
};

// Called first in a popup's mousePressEvent: a press on the control that opened the popup closes
// it and goes no further, where Qt would hand the press on to the control and open it again.
void keepAnchorPressFromReopening(QWidget *popup, const QWidget *anchor, const QMouseEvent *event);

} // namespace velmora
