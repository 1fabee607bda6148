#pragma once

#include "kit/controls/AppToolbarButtonStyle.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>

namespace velmora {

// A borderless 18-pixel icon button of forms (the Host editor's move and remove buttons), with
// a faint fill under the pointer and the toolbar press feedback. Announced by its help, else by
// the symbol's name.
class AppFormPlainIconButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit AppFormPlainIconButton(const QString &systemImage, const QString &help = {}, QWidget *parent = nullptr);

    [[nodiscard]] const QString &systemImage() const { return systemImage_; }
    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString systemImage_;
    HoverTracker hover_;
    StateAnimation hoverAnimation_;
    AppToolbarButtonStyle style_;
};

} // namespace velmora
