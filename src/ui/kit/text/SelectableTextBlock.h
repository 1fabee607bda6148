#pragma once

#include "kit/look/FontRole.h"

#include <QTextDocument>
#include <QWidget>

class QTextEdit;

namespace velmora {

// Text to be read and copied (a path, a key's fingerprint) on a rounded block in the control
// background: plain, monospaced, selectable, and wrapped anywhere, since such text has no spaces
// to break at and must neither widen its sheet nor be cut. Return still reaches the sheet.
class SelectableTextBlock : public QWidget {
    Q_OBJECT

public:
    explicit SelectableTextBlock(const QString &text, FontRole role = FontRole::body, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] QTextEdit *textEdit() const { return text_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTextEdit *text_;
    mutable QTextDocument measure_;
};

} // namespace velmora
