#pragma once

#include "kit/look/HoverTracker.h"

#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace velmora {

// The rounded search box above each list. Every keystroke is reported at once through
// textEdited; the clear button shows while there is text and empties the field, and so does
// Escape. Down asks to go on to the list (downPressed). The box shows a stronger fill while the
// pointer is over it or it has keyboard focus, and the focus ring when the keyboard gave it.
class SearchField : public QWidget {
    Q_OBJECT

public:
    explicit SearchField(const QString &placeholder, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    // Text from the caller's side (the model); only a different text reaches the line edit, so
    // the cursor stays where the user left it when the model echoes an edit back.
    void setText(const QString &text);
    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }
    [[nodiscard]] bool isFocused() const;
    [[nodiscard]] QLineEdit *lineEdit() const { return edit_; }
    // The keyboard's way in (Ctrl+F): the focus, with the text selected to be typed over.
    void focusForTyping();

signals:
    // The user typed or cleared.
    void textEdited(const QString &text);
    void downPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit_;
    QAbstractButton *clearButton_;
    HoverTracker hover_;
};

} // namespace velmora
