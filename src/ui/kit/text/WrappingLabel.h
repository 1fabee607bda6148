#pragma once

#include <QLabel>

namespace velmora {

// A label of plain text that wraps where white space is, never inside a word or at a hyphen
// ("ssh-copy-id" stays on one line), and only where one word is longer than the line (a key
// name, a path) inside that word, where a QLabel would cut it. Line breaks in the text start a
// new line. For text that is read, not selected. Alignment and the foreground role apply as in a
// QLabel.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text = {}, QWidget *parent = nullptr);

    // The lines the text is shown in at a width of the label.
    [[nodiscard]] QStringList lines(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
