#pragma once

#include <QWidget>

class QLabel;

namespace velmora {

// A sheet's form control under its own label (subheadline, medium weight), 6 apart. Focus given
// to the pair goes to the control.
class LabelledFormField : public QWidget {
    Q_OBJECT

public:
    LabelledFormField(const QString &label, QWidget *control, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *label() const { return label_; }
    [[nodiscard]] QWidget *control() const { return control_; }

private:
    QLabel *label_;
    QWidget *control_;
};

} // namespace velmora
