#pragma once

#include "kit/controls/AppToolbarButtonStyle.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>

namespace velmora {

// A small link-like action set into a line of text (a warning, a hint): an accent caption on a
// capsule that is tinted under the pointer.
class AppInlineButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit AppInlineButton(const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return title_; }
    void setTitle(const QString &title);
    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override;

private:
    QString title_;
    HoverTracker hover_;
    StateAnimation hoverAnimation_;
    AppToolbarButtonStyle style_;
};

} // namespace velmora
