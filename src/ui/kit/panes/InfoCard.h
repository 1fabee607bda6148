#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velmora {

// The card of detail panes and settings: a column of widgets on the secondary surface, with a
// rounded 1-pixel border, as wide as the column it stands in. Children keep to the leading edge:
// rows fill the width, a narrow control keeps its own.
class InfoCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 16;

    InfoCard(int spacing, int padding, QWidget *parent = nullptr);

    // Adds a child below the others.
    void addWidget(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *layout_;
};

} // namespace velmora
