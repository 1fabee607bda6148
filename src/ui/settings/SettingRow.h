#pragma once

#include <QWidget>

class QLabel;

namespace velmora {

// One setting: its title and explanation on the left, taking the free width, and its control at
// the right edge of the card. The text is the control's only caption: its accessible name is
// the title.
class SettingRow : public QWidget {
    Q_OBJECT

public:
    // The row takes ownership of the control.
    SettingRow(const QString &title, const QString &explanation, QWidget *control, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *control() const { return control_; }

private:
    QWidget *control_;
};

// The two texts of a setting, for cards that lay them out around other controls.
[[nodiscard]] QLabel *settingTitleLabel(const QString &title);
[[nodiscard]] QLabel *settingExplanationLabel(const QString &explanation);

} // namespace velmora
