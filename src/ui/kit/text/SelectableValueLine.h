#pragma once

#include <QLineEdit>

namespace velmora {

// A value on one line that can be selected and copied whole, though the line may be too short
// for it: while the field is not being looked at closely the value is cut with "…" (at its end,
// or its beginning for a path whose end matters), and its tool-tip then holds it whole; a click
// or the keyboard focus shows the whole value, selected for copying, and leaving the field cuts
// it again. Read-only, with no frame or background of its own.
class SelectableValueLine : public QLineEdit {
    Q_OBJECT

public:
    explicit SelectableValueLine(Qt::TextElideMode elideMode = Qt::ElideRight, QWidget *parent = nullptr);

    void setValue(const QString &value);
    [[nodiscard]] QString value() const { return text(); }
    // What the field shows while it does not have the focus.
    [[nodiscard]] QString displayedText() const;
    [[nodiscard]] bool isCut() const { return displayedText() != text(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    // Space between the edges and the text.
    void setPadding(int horizontal, int vertical);
    // Drawn under the text; nothing by default.
    virtual void paintBackground(QPainter &painter) { Q_UNUSED(painter) }

    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] QRect textRect() const;
    void selectWhole();
    void updateToolTip();

    Qt::TextElideMode elideMode_;
    int horizontalPadding_ = 0;
    int verticalPadding_ = 0;
    bool selectsOnRelease_ = false;
};

} // namespace velmora
