#pragma once

#include "kit/look/StateAnimation.h"

#include <QWidget>

class QLineEdit;

namespace velmora {

// The one-line text input of forms and sheets: a frameless line edit in a 30-pixel rounded box
// whose border turns to the accent colour while it has focus. The text is never trimmed.
class AppFormTextField : public QWidget {
    Q_OBJECT

public:
    enum class InputMode { text, secure };

    explicit AppFormTextField(const QString &placeholder = {}, InputMode inputMode = InputMode::text,
                              QWidget *parent = nullptr);
    // A field of a sheet, named for tests to find.
    [[nodiscard]] static AppFormTextField *named(const QString &objectName, const QString &placeholder,
                                                 InputMode inputMode = InputMode::text);

    [[nodiscard]] InputMode inputMode() const { return inputMode_; }
    [[nodiscard]] QString text() const;
    // Leaves the field (and its cursor and undo history) alone when the text is the same.
    void setText(const QString &text);
    [[nodiscard]] QLineEdit *lineEdit() const { return edit_; }
    [[nodiscard]] bool isFocused() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    // Every change the user makes, not the ones made through setText().
    void textEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyEnabledLook();

    InputMode inputMode_;
    QLineEdit *edit_;
    StateAnimation focus_;
};

} // namespace velmora
