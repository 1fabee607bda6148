#pragma once

#include <QWidget>

class QLabel;

namespace velmora {

class SymbolView;

// The head of a detail pane or a sheet: a large accent symbol beside a large title and a
// secondary subtitle. Both lines wrap; neither is cut.
class DetailTitle : public QWidget {
    Q_OBJECT

public:
    DetailTitle(const QString &title, const QString &subtitle, const QString &systemImage, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString &title);
    [[nodiscard]] QString subtitle() const;
    void setSubtitle(const QString &subtitle);
    void setSystemImage(const QString &systemImage);

private:
    SymbolView *symbol_;
    QLabel *title_;
    QLabel *subtitle_;
};

} // namespace velmora
