#pragma once

#include "kit/panes/InfoCard.h"

class QHBoxLayout;

namespace velmora {

// The card every setting stands on: the setting's symbol in the accent colour at the top left,
// beside its content.
class SettingsCard : public InfoCard {
    Q_OBJECT

public:
    // The card takes ownership of the content; without one, setContent() gives it later.
    explicit SettingsCard(const QString &systemImage, QWidget *content = nullptr, QWidget *parent = nullptr);

protected:
    void setContent(QWidget *content);

private:
    QHBoxLayout *row_;
};

} // namespace velmora
