#pragma once

#include "kit/forms/AppFormMenuControl.h"

namespace velmora {

// A pull-down choice of one value: the label shows the title of the selected entry (or, when no
// entry holds the selection, the selected value's own text) and the menu marks that entry with a
// checkmark. Choosing an entry selects it and signals chosen().
class AppFormMenuPicker : public AppFormMenuControl {
    Q_OBJECT

public:
    explicit AppFormMenuPicker(QList<AppFormMenuItem> items = {}, const QString &help = {}, QWidget *parent = nullptr);

    [[nodiscard]] const QVariant &selection() const { return selection_; }
    void setSelection(const QVariant &value);
    [[nodiscard]] QString selectedTitle() const { return labelTitle(); }

protected:
    void updateAccessibleName() override;
    [[nodiscard]] bool marksEntry(const AppFormMenuItem &item) const override;
    void choose(const QVariant &value) override;
    void itemsChanged() override;

private:
    void refreshTitle();

    QVariant selection_;
};

} // namespace velmora
