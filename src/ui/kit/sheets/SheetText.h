#pragma once

#include "kit/look/Theme.h"
#include "kit/text/WrappingLabel.h"

namespace velmora {

// A sheet's paragraph (supporting text, a validation message, the error line) in one of the
// theme's colours, kept when the palette changes.
class SheetText : public WrappingLabel {
    Q_OBJECT

public:
    SheetText(const QString &text, ColorRole role, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    ColorRole role_;
    bool applying_ = false;
};

} // namespace velmora
