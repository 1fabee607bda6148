#pragma once

#include <QLabel>

namespace velmora {

// A label of plain text that wraps at word boundaries and, where one word is longer than the
// line (a key name, a path), inside that word, where a QLabel would cut it. For text that is
// read, not selected. Alignment and the foreground role apply as in a QLabel.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text = {}, QWidget *parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
