#pragma once

#include "kit/look/Theme.h"

#include <QLabel>

#include <optional>

namespace velmora {

// A label of plain text that wraps where white space is, never inside a word or at a hyphen
// ("ssh-copy-id" stays on one line), and only where one word is longer than the line (a key
// name, a path) inside that word, where a QLabel would cut it. Line breaks in the text start a
// new line. For text that is read, not selected. Alignment and the foreground role apply as in a
// QLabel; a colour role, when given, is what an enabled label is drawn in instead.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setColorRole(std::optional<ColorRole> role);

    // The lines the text is shown in at a width of the label.
    [[nodiscard]] QStringList lines(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<ColorRole> colorRole_;
};

} // namespace velmora
