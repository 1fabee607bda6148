#pragma once

#include "kit/controls/AppToolbarButtonStyle.h"
#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>

#include <functional>

namespace velmora {

// A value that copies itself when clicked: the text in a monospaced pill, cut in its middle
// when narrow, beside a copy symbol that shows while the pointer is over an enabled value (its
// place is kept meanwhile). The whole value is copied, never a selection of it: to the
// clipboard, or through onCopy when one is given. The tool-tip is the help text, followed by the
// whole value while it is cut.
class CopyableDetailValue : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int rowHeight = 24;

    CopyableDetailValue(const QString &value, const QString &helpText, std::function<void()> onCopy = {},
                        QWidget *parent = nullptr);

    [[nodiscard]] QString value() const { return value_; }
    void setValue(const QString &value);
    [[nodiscard]] QString helpText() const { return helpText_; }
    void setHelpText(const QString &helpText);
    void setOnCopy(std::function<void()> onCopy);

    // The pointer is over the value and it is enabled.
    [[nodiscard]] bool isHovered() const;
    // The value as drawn at the current width.
    [[nodiscard]] QString displayedValue() const;
    [[nodiscard]] QRect pillRect() const;
    [[nodiscard]] QRect iconRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateToolTip();
    void copy();
    void followState();
    [[nodiscard]] int pillWidthFor(const QString &text) const;

    QString value_;
    QString line_;
    QString helpText_;
    std::function<void()> onCopy_;
    HoverTracker hover_;
    StateAnimation hoverAnimation_;
    AppToolbarButtonStyle style_;
};

} // namespace velmora
