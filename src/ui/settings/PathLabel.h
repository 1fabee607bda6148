#pragma once

#include <QLineEdit>

namespace velmora {

// A path in a monospaced pill, on one line: a path too long for the space loses its beginning
// ("…" in front), so that its end stays in sight. A click shows the whole path, selected for
// copying; leaving the field cuts it again.
class PathLabel : public QLineEdit {
    Q_OBJECT

public:
    explicit PathLabel(QWidget *parent = nullptr);

    // The path as shown to the user (already in display form).
    void setPath(const QString &path);
    [[nodiscard]] QString path() const { return text(); }
    // What the pill shows while the field is not being looked at closely.
    [[nodiscard]] QString displayedText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QRect textRect() const;

    bool selectsOnRelease_ = false;
};

} // namespace velmora
