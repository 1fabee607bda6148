#pragma once

#include "kit/forms/AppFormMenuItem.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

namespace velmora {

// A labelled pop-up choice of one value: the title, unless hidden, beside a combo box of the
// options. With a width the whole control is that wide, its content at the leading edge;
// without, it takes its natural width.
class AppPopupPicker : public QWidget {
    Q_OBJECT

public:
    AppPopupPicker(const QString &title, const QList<AppFormMenuItem> &options, std::optional<int> width = std::nullopt,
                   bool hidesLabel = false, bool expands = false, QWidget *parent = nullptr);

    [[nodiscard]] QVariant selection() const;
    void setSelection(const QVariant &value);
    [[nodiscard]] bool expands() const { return expands_; }
    [[nodiscard]] QComboBox *comboBox() const { return combo_; }
    // Absent when the label is hidden.
    [[nodiscard]] QLabel *label() const { return label_; }

signals:
    // The user chose an option.
    void chosen(const QVariant &value);

private:
    bool expands_;
    QLabel *label_ = nullptr;
    QComboBox *combo_;
};

} // namespace velmora
